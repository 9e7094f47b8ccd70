/*
 * Serves each row's text and raw bytes from one name list, replaced whole on a new listing.
 */
#include "filelistmodel.h"

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return names().text(index.row());
    case NameRole:
        return names().nameBytes(index.row());
    default:
        return {};
    }
}

void FileListModel::setNames(NameList names)
{
    // The reset clears the view's selection, so FileList::takeListing looks the chosen name up
    // again afterwards.
    beginResetModel();
    setNamesUnder(0, std::move(names));
    endResetModel();
}
