#include "uniformlistview.h"

#include <QAccessible>
#include <QCursor>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {
// Division that rounds down, also above the first row.
int floorDivide(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
} // namespace

// The geometry is QListView's in list mode (static, top to bottom, no
// wrapping) with uniform item sizes, worked out from the row number: row i
// stands at y = spacing + i * (height + spacing), as wide as the viewport
// (less the spacing on both sides) or as the measured row, whichever is
// wider; the contents are as wide as the measured row and the spacing, and
// as high as all rows. The size of a row is the delegate's size hint for the
// last row, as QListView measures it.

UniformListView::UniformListView(QWidget* parent)
    : QListView(parent)
{
    setUniformItemSizes(true);
}

int UniformListView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

QSize UniformListView::rowSize() const
{
    if (!m_rowSize.isValid()) {
        const int rows = rowCount();
        if (rows == 0)
            return {};
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(QPoint(), maximumViewportSize()).adjusted(spacing(), spacing(), -spacing(), -spacing());
        const QModelIndex last = model()->index(rows - 1, modelColumn(), rootIndex());
        QAbstractItemDelegate* delegate = itemDelegateForIndex(last);
        m_rowSize = delegate ? delegate->sizeHint(option, last) : QSize();
    }
    return m_rowSize;
}

int UniformListView::contentsWidth() const
{
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        return viewport()->width();
    return rowSize().width() + 2 * spacing();
}

int UniformListView::topRow() const
{
    return verticalScrollMode() == ScrollPerItem ? verticalScrollBar()->value()
                                                 : verticalScrollBar()->value() / (rowHeight() + spacing());
}

std::pair<int, int> UniformListView::rowsBetween(int top, int bottom) const
{
    const int rows = rowCount();
    const int step = rowHeight() + spacing();
    const int first = std::clamp(floorDivide(top - spacing(), step), 0, std::max(0, rows - 1));
    int last = floorDivide(bottom - spacing(), step);
    last = std::min(last, rows - 1);
    return { first, last };
}

QRect UniformListView::visualRect(const QModelIndex& index) const
{
    // As QListView: a layout still to come is done first, so that the
    // scroll bars stand where the rows will.
    const_cast<UniformListView*>(this)->executeDelayedItemsLayout();
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != modelColumn()
        || isIndexHidden(index))
        return {};
    const QSize size = rowSize();
    const int s = spacing();
    const int y = s + index.row() * (rowHeight() + s);
    const int width = std::max(size.width(), std::max(contentsWidth(), viewport()->width()) - 2 * s);
    return QRect(s - horizontalOffset(), y - verticalOffset(), width, size.height());
}

QModelIndex UniformListView::indexAt(const QPoint& point) const
{
    const_cast<UniformListView*>(this)->executeDelayedItemsLayout();
    const int rows = rowCount();
    if (rows == 0)
        return {};
    const int y = point.y() + verticalOffset();
    const int row = std::clamp(floorDivide(y - spacing(), rowHeight() + spacing()), 0, rows - 1);
    const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
    return index.isValid() && visualRect(index).contains(point) ? index : QModelIndex();
}

void UniformListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (index.parent() != rootIndex() || index.column() != modelColumn())
        return;
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    if (hint == EnsureVisible) {
        if (rect.top() < area.top())
            hint = PositionAtTop;
        else if (rect.bottom() > area.bottom())
            hint = PositionAtBottom;
    }
    const int step = rowHeight() + spacing();
    if (verticalScrollMode() == ScrollPerItem) {
        // The rows that fit whole, the row itself among them.
        const int row = index.row();
        const int fit = std::min(row + 1, std::max(1, area.height() / step));
        int value = verticalScrollBar()->value();
        switch (hint) {
        case PositionAtTop:
            value = row;
            break;
        case PositionAtBottom:
            value = row - fit + 1;
            break;
        case PositionAtCenter:
            value = row - fit / 2;
            break;
        default:
            break;
        }
        verticalScrollBar()->setValue(value);
        return;
    }
    const int top = rect.top() + verticalOffset();
    int value = verticalScrollBar()->value();
    switch (hint) {
    case PositionAtTop:
        value = top;
        break;
    case PositionAtBottom:
        value = top + rect.height() - area.height();
        break;
    case PositionAtCenter:
        value = top - (area.height() - rect.height()) / 2;
        break;
    default:
        break;
    }
    verticalScrollBar()->setValue(value);
}

void UniformListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    m_rowSize = QSize();
    QListView::rowsInserted(parent, start, end); // and a layout later, which costs nothing here
}

void UniformListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    m_rowSize = QSize();
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

// What QListView tells assistive technology, with each row's place among
// the rows as its number (QListView looks the place up in its layout).
void UniformListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
#if QT_CONFIG(accessibility)
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
#endif
    QAbstractItemView::currentChanged(current, previous);
}

void UniformListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
#if QT_CONFIG(accessibility)
    if (QAccessible::isActive()) {
        if (const QModelIndex added = selected.indexes().value(0); added.isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionAdd);
            event.setChild(added.row());
            QAccessible::updateAccessibility(&event);
        }
        if (const QModelIndex removed = deselected.indexes().value(0); removed.isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionRemove);
            event.setChild(removed.row());
            QAccessible::updateAccessibility(&event);
        }
    }
#endif
    QAbstractItemView::selectionChanged(selected, deselected);
}

void UniformListView::reset()
{
    m_rowSize = QSize();
    QListView::reset();
}

void UniformListView::doItemsLayout()
{
    m_rowSize = QSize();
    QAbstractItemView::doItemsLayout(); // the geometries, and a paint
}

QModelIndex UniformListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const int rows = rowCount();
    if (rows == 0)
        return {};
    const auto at = [&](int row) { return model()->index(std::clamp(row, 0, rows - 1), modelColumn(), rootIndex()); };
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return at(0);
    const int row = current.row();
    const int height = rowHeight();
    const int page = viewport()->height();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        return at(row - 1);
    case MoveDown:
    case MoveNext:
        return at(row + 1);
    case MovePageUp:
        // As QListView: the row a page up whose top still shows with the current row's bottom.
        if (height >= page)
            return moveCursor(MoveUp, modifiers);
        return at(row + 1 - page / (height + spacing()));
    case MovePageDown:
        if (height >= page)
            return moveCursor(MoveDown, modifiers);
        return at(row - 1 + page / (height + spacing()));
    case MoveHome:
        return at(0);
    case MoveEnd:
        return at(rows - 1);
    default:
        return current; // one column: nothing to the left or right
    }
}

int UniformListView::horizontalOffset() const
{
    return isRightToLeft() ? horizontalScrollBar()->maximum() - horizontalScrollBar()->value()
                           : horizontalScrollBar()->value();
}

int UniformListView::verticalOffset() const
{
    if (verticalScrollMode() == ScrollPerItem)
        return rowCount() == 0 ? verticalScrollBar()->value() : verticalScrollBar()->value() * (rowHeight() + spacing());
    return verticalScrollBar()->value();
}

void UniformListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    QItemSelection selection;
    const int rows = rowCount();
    if (rows > 0) {
        const QRect contents = rect.translated(horizontalOffset(), verticalOffset()).normalized();
        auto [first, last] = rowsBetween(contents.top(), contents.bottom());
        if (rect.width() == 1 && rect.height() == 1)
            first = last; // a press: the one row under it
        if (first <= last && last >= 0) {
            const QModelIndex top = model()->index(first, modelColumn(), rootIndex());
            const QModelIndex bottom = model()->index(last, modelColumn(), rootIndex());
            if ((model()->flags(top) & Qt::ItemIsEnabled) && (model()->flags(bottom) & Qt::ItemIsEnabled))
                selection.select(top, bottom);
        }
    }
    selectionModel()->select(selection, command);
}

QRegion UniformListView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect area = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.topLeft().parent() != rootIndex())
            continue;
        const QRect rect(visualRect(model()->index(range.top(), modelColumn(), rootIndex())).topLeft(),
            visualRect(model()->index(range.bottom(), modelColumn(), rootIndex())).bottomRight());
        if (area.intersects(rect))
            region += rect;
    }
    return region;
}

void UniformListView::updateGeometries()
{
    const int rows = rowCount();
    if (geometry().isEmpty() || rows <= 0 || model()->columnCount(rootIndex()) <= 0) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
    } else {
        const QSize step = rowSize();
        const int s = spacing();
        const QSize contents(step.width() + 2 * s, rows * (std::max(1, step.height()) + s));
        const QSize room = contentsRect().marginsRemoved(viewportMargins()).size();
        const bool bothAuto = verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded
            && horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded;
        const bool verticalWanted = contents.height() > room.height();
        const bool horizontalWanted
            = contents.width() > room.width() - (verticalWanted ? verticalScrollBar()->width() : 0);

        horizontalScrollBar()->setSingleStep(step.width() + s);
        horizontalScrollBar()->setPageStep(viewport()->width());
        if ((bothAuto && !horizontalWanted) || horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            horizontalScrollBar()->setRange(0, 0);
        else
            horizontalScrollBar()->setRange(0, contents.width() - viewport()->width());

        if (verticalScrollMode() == ScrollPerItem) {
            // A step is a row; a page the rows that fit, or all when they all
            // do. (QListView counts the second row's place for a row, which
            // holds the spacing twice.)
            const int page = contents.height() <= viewport()->height()
                ? rows + 1
                : viewport()->height() / (std::max(1, step.height()) + 2 * s);
            verticalScrollBar()->setSingleStep(1);
            verticalScrollBar()->setPageStep(page);
            verticalScrollBar()->setRange(0, rows - page);
        } else {
            const bool verticalShown = contents.width() > room.width();
            verticalScrollBar()->setSingleStep(step.height() + s);
            verticalScrollBar()->setPageStep(viewport()->height());
            if (bothAuto && !(contents.height() > room.height() - (verticalShown ? horizontalScrollBar()->height() : 0)))
                verticalScrollBar()->setRange(0, 0);
            else
                verticalScrollBar()->setRange(0, contents.height() - viewport()->height());
        }
    }
    QAbstractItemView::updateGeometries();
    // As QListView: the scroll bars come or go now, not later, so that the
    // viewport has its size before the rows are painted.
    setViewportMargins(viewportMargins());
}

void UniformListView::scrollContentsBy(int dx, int dy)
{
    if (verticalScrollMode() == ScrollPerItem)
        dy *= rowHeight() + spacing();
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    // All of the viewport is painted again (a few rows), which also takes
    // along whatever was waiting to be painted.
    viewport()->update();
    // The row under the mouse changed with the rows.
    const QPoint mouse = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(mouse))
        m_hover = indexAt(mouse);
}

bool UniformListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_hover = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        m_hover = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void UniformListView::paintEvent(QPaintEvent* event)
{
    // As QListView paints its rows: each with the view's options, selected,
    // focused and under the mouse as it is.
    if (!model() || !itemDelegate())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const QRect area = event->rect().translated(horizontalOffset(), verticalOffset());
    const auto [first, last] = rowsBetween(area.top(), area.bottom());
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        if (!index.isValid() || isIndexHidden(index))
            continue;
        option.rect = visualRect(index);
        option.state = state;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (enabled) {
            const bool itemEnabled = (model()->flags(index) & Qt::ItemIsEnabled) != 0;
            if (!itemEnabled)
                option.state &= ~QStyle::State_Enabled;
            option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (focus && current == index) {
            option.state |= QStyle::State_HasFocus;
            if (this->state() == EditingState)
                option.state |= QStyle::State_Editing;
        }
        option.state.setFlag(QStyle::State_MouseOver, index == m_hover);
        if (alternatingRowColors())
            option.features.setFlag(QStyleOptionViewItem::Alternate, (row & 1) != 0);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}
