#pragma once

#include "namelist.h"

#include <QAbstractListModel>
#include <QList>

// The rows of a list of names (NameList), below a few rows of the list's own
// above them (firstNameRow()). Both lists of the browser show their names
// through it. The names can be set all at once or mended a few at a time:
// the names that came and went, each run of neighbouring rows in one
// insertion or removal, so that a mend costs about the rows that changed.
class NameListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;

    const NameList& names() const { return m_names; }
    int firstNameRow() const { return m_firstNameRow; }
    // The row of name among the names, or -1.
    int rowOf(QByteArrayView name) const;
    // Adds the names in added that are not listed, and takes away those in gone.
    void mend(const QList<QByteArray>& added, const QList<QByteArray>& gone);
    // Puts names in the place of the names shown; the rows above stay.
    void replaceNames(NameList names);

protected:
    // For a reset of the whole model by the class that owns the rows above.
    void setNamesUnder(int firstNameRow, NameList names);

private:
    NameList m_names;
    int m_firstNameRow = 0;
};
