/*
 * Answers a list's tooltip requests by comparing the width a row asks for with the width it is
 * shown in.
 */
#include "cutrowtooltip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>

bool CutRowToolTip::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid() || !view)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // What the row shows of itself: its own rectangle, within the viewport.
    const int room = std::min(option.rect.right(), view->viewport()->rect().right()) - option.rect.left() + 1;
    // QRect's right edge is its last pixel, hence the 1 added above: 0 to 199 is room for 200, and
    // only a hint of 201 or more shows the text.
    if (sizeHint(option, index).width() > room)
        QToolTip::showText(
            event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(), option.rect);
    else
        QToolTip::hideText();
    return true;
}
