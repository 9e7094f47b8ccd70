#pragma once

#include "dirscan.h"

#include <QAbstractListModel>

#include <vector>

// The rows of the file list in their order: each row holds the name's bytes
// (NameRole) and shows its text. Rows can be set all at once or mended one
// name at a time, by binary search on the sort key.
class FileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setNames(std::vector<ListedName> names);
    // The row of name, or -1.
    int rowOf(const QByteArray& name) const;
    // Adds name where it sorts, unless it is there; returns its row.
    int insertName(const QByteArray& name);
    // Removes name's row, if there is one.
    void removeName(const QByteArray& name);
    const ListedName& at(int row) const { return m_names[static_cast<std::size_t>(row)]; }

private:
    std::vector<ListedName>::const_iterator lowerBound(const ListedName& name) const;

    std::vector<ListedName> m_names;
};
