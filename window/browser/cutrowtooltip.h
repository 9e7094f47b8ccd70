#pragma once

#include <QStyledItemDelegate>

// Draws a list's rows as Qt does, and gives a row that is cut with "..."
// (wider than the list shows it) its whole text as its tooltip; a row that
// fits has none.
class CutRowToolTip : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
};
