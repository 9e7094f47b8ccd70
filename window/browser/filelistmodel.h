#pragma once

#include "namelistmodel.h"

// The rows of the file list in their order: each row holds the name's bytes
// (NameRole) and shows its text.
class FileListModel : public NameListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole };

    using NameListModel::NameListModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setNames(NameList names);
};
