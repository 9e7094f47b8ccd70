#include "filelistmodel.h"

#include <algorithm>

int FileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_names.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ListedName& name = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return name.text;
    case NameRole:
        return name.name;
    default:
        return {};
    }
}

void FileListModel::setNames(std::vector<ListedName> names)
{
    beginResetModel();
    m_names = std::move(names);
    endResetModel();
}

std::vector<ListedName>::const_iterator FileListModel::lowerBound(const ListedName& name) const
{
    return std::lower_bound(m_names.cbegin(), m_names.cend(), name, listedBefore);
}

int FileListModel::rowOf(const QByteArray& name) const
{
    const ListedName listed = listedName(name);
    const auto found = lowerBound(listed);
    return found != m_names.cend() && found->name == name ? static_cast<int>(found - m_names.cbegin()) : -1;
}

int FileListModel::insertName(const QByteArray& name)
{
    ListedName listed = listedName(name);
    const auto found = lowerBound(listed);
    const int row = static_cast<int>(found - m_names.cbegin());
    if (found != m_names.cend() && found->name == name)
        return row;
    beginInsertRows({}, row, row);
    m_names.insert(m_names.begin() + row, std::move(listed));
    endInsertRows();
    return row;
}

void FileListModel::removeName(const QByteArray& name)
{
    const int row = rowOf(name);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_names.erase(m_names.begin() + row);
    endRemoveRows();
}
