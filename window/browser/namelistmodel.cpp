/*
 * Keeps the view's row numbers in step with a sorted NameList that starts at m_firstNameRow.
 * Changes to shown names go between the matching begin and end calls, with rows offset by
 * m_firstNameRow. mend removes before it inserts, so a name in both lists leaves and comes back.
 */
#include "namelistmodel.h"

#include <algorithm>

int NameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_firstNameRow + static_cast<int>(m_names.size());
}

int NameListModel::rowOf(QByteArrayView name) const
{
    const qsizetype row = m_names.rowOf(name);
    // -1 is kept apart: with two rows above, adding the offset would give row 1.
    return row < 0 ? -1 : m_firstNameRow + static_cast<int>(row);
}

// Signals nothing itself, so the caller must wrap it in beginResetModel and endResetModel.
void NameListModel::setNamesUnder(int firstNameRow, NameList names)
{
    m_firstNameRow = firstNameRow;
    m_names = std::move(names);
}

void NameListModel::replaceNames(NameList names)
{
    if (!m_names.isEmpty()) {
        beginRemoveRows({}, m_firstNameRow, m_firstNameRow + int(m_names.size()) - 1);
        m_names.clear();
        endRemoveRows();
    }
    // An empty list would give an insertion whose last row precedes its first.
    if (names.isEmpty())
        return;
    beginInsertRows({}, m_firstNameRow, m_firstNameRow + int(names.size()) - 1);
    m_names = std::move(names);
    endInsertRows();
}

void NameListModel::mend(const QList<QByteArray>& added, const QList<QByteArray>& gone)
{
    // Gone rows from the bottom up, neighbours taken away together.
    QList<qsizetype> rows;
    for (const QByteArray& name : gone) {
        if (const qsizetype row = m_names.rowOf(name); row >= 0)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    // A name given twice must not remove a second row.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Going upwards keeps the waiting row numbers right: of 2, 3 and 7, 7 goes first, then 2 to 3.
    for (qsizetype end = rows.size(); end > 0;) {
        qsizetype first = end - 1;
        while (first > 0 && rows[first - 1] == rows[first] - 1)
            --first;
        beginRemoveRows({}, m_firstNameRow + int(rows[first]), m_firstNameRow + int(rows[end - 1]));
        m_names.remove(rows[first], end - first);
        endRemoveRows();
        end = first;
    }

    // New names in their order; those that sort between the same two rows go in together.
    QList<QByteArray> unique = added;
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    NameList fresh;
    for (const QByteArray& name : std::as_const(unique)) {
        if (m_names.rowOf(name) < 0)
            fresh.append(name);
    }
    fresh.sort();
    for (qsizetype i = 0; i < fresh.size();) {
        // Looked up anew each round, as earlier insertions shift the rows. With b and f listed, c
        // and d go in at row 1, then g at row 4.
        const qsizetype row = m_names.lowerBound(fresh.name(i));
        const QByteArrayView next = row < m_names.size() ? m_names.name(row) : QByteArrayView();
        qsizetype end = i + 1;
        while (end < fresh.size() && (next.isNull() || NameList::before(fresh.name(end), next)))
            ++end;
        const int first = m_firstNameRow + int(row);
        beginInsertRows({}, first, first + int(end - i) - 1);
        for (qsizetype k = i; k < end; ++k)
            m_names.insert(row + (k - i), fresh.name(k));
        endInsertRows();
        i = end;
    }
}
