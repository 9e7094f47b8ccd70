/*
 * Answers assistive technologies' questions about a QComboBox by reading the widget at each
 * request, so nothing is stored that could go stale. Name, state, children and actions come from
 * the QAccessibleWidget side; the current entry as read-only text is reached through
 * interface_cast(). The drop-down view is the only child, and its visibility decides expanded or
 * collapsed, where the focus is, and whether an action opens or closes the list.
 */
#include "accessiblecombobox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeySequence>

#include <algorithm>

AccessibleComboBox::AccessibleComboBox(QComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox)
{
}

QComboBox* AccessibleComboBox::box() const
{
    // The cast holds because the constructor accepts nothing but a QComboBox.
    return static_cast<QComboBox*>(widget());
}

void* AccessibleComboBox::interface_cast(QAccessible::InterfaceType type)
{
    // The cast to the second base matters: the result leaves as void*, and a bare this would point
    // at the QAccessibleWidget part instead.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int AccessibleComboBox::childCount() const
{
    return box()->view() ? 1 : 0;
}

QAccessibleInterface* AccessibleComboBox::child(int index) const
{
    if (index != 0 || !box()->view())
        return nullptr;
    return QAccessible::queryAccessibleInterface(box()->view());
}

int AccessibleComboBox::indexOfChild(const QAccessibleInterface* child) const
{
    // Compares the underlying widgets, not the interface pointers; null or a foreign child gives
    // -1.
    return child && box()->view() && child->object() == box()->view() ? 0 : -1;
}

// The list opens in a window of its own, so no point inside the box belongs to a child.
QAccessibleInterface* AccessibleComboBox::childAt(int, int) const
{
    return nullptr;
}

// While the list is open its current entry has the focus.
QAccessibleInterface* AccessibleComboBox::focusChild() const
{
    if (QAbstractItemView* view = box()->view(); view && view->isVisible()) {
        if (QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view))
            return list->focusChild();
    }
    return QAccessibleWidget::focusChild();
}

QAccessible::State AccessibleComboBox::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    const bool open = box()->view() && box()->view()->isVisible();
    state.expanded = open;
    state.collapsed = !open;
    state.hasPopup = true;
    return state;
}

QString AccessibleComboBox::text(QAccessible::Text type) const
{
    switch (type) {
    case QAccessible::Name: {
        const QString name = QAccessibleWidget::text(type);
        // Without a name, the entry serves as both name and value.
        return name.isEmpty() ? box()->currentText() : name;
    }
    case QAccessible::Value:
        return box()->currentText();
    default:
        return QAccessibleWidget::text(type);
    }
}

QStringList AccessibleComboBox::actionNames() const
{
    QStringList names;
    if (box()->isEnabled())
        names << showMenuAction() << pressAction();
    return names + QAccessibleWidget::actionNames();
}

// The list opens once the assistive technology's request has been answered.
void AccessibleComboBox::doAction(const QString& actionName)
{
    if (actionName != showMenuAction() && actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // Asked again although actionNames() already leaves these actions out, since a caller can name
    // an action without having listed it.
    if (!box()->isEnabled())
        return;
    QComboBox* combo = box();
    // Either action works as a switch: on an open list it closes it. The choice is made now, only
    // the call is queued.
    if (combo->view() && combo->view()->isVisible())
        QMetaObject::invokeMethod(combo, &QComboBox::hidePopup, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(combo, &QComboBox::showPopup, Qt::QueuedConnection);
}

QStringList AccessibleComboBox::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == showMenuAction() || actionName == pressAction())
        return { QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText) };
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

// Both offsets are written even though there is no selection, so the caller never reads unset
// values.
void AccessibleComboBox::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
}

int AccessibleComboBox::selectionCount() const
{
    return 0;
}

void AccessibleComboBox::addSelection(int, int)
{
}

void AccessibleComboBox::removeSelection(int)
{
}

void AccessibleComboBox::setSelection(int, int, int)
{
}

int AccessibleComboBox::cursorPosition() const
{
    return 0;
}

void AccessibleComboBox::setCursorPosition(int)
{
}

// A negative end means the end of the text, and other offsets are clamped. For "Music", (0, -1)
// gives all of it, (3, 99) gives "ic", and (4, 2) gives nothing, as the end is raised to 4.
// Clamping the start first keeps the bounds of the second clamp in order.
QString AccessibleComboBox::text(int startOffset, int endOffset) const
{
    const QString shown = box()->currentText();
    const int start = std::clamp(startOffset, 0, static_cast<int>(shown.size()));
    const int end = endOffset < 0 ? static_cast<int>(shown.size())
                                  : std::clamp(endOffset, start, static_cast<int>(shown.size()));
    return shown.mid(start, end - start);
}

int AccessibleComboBox::characterCount() const
{
    return static_cast<int>(box()->currentText().size());
}

// The entry as the box draws it, from its left edge, one line high.
QRect AccessibleComboBox::characterRect(int offset) const
{
    const QString shown = box()->currentText();
    // An offset equal to the length, just past the last character, gets an empty rectangle too.
    if (offset < 0 || offset >= shown.size())
        return {};
    const QFontMetrics metrics = box()->fontMetrics();
    // The width of the text before the character gives its left edge; offset 0 gives 0.
    const int left = metrics.horizontalAdvance(shown.left(offset));
    const QRect inBox(left + 4, (box()->height() - metrics.height()) / 2,
        metrics.horizontalAdvance(shown.at(offset)), metrics.height());
    // Screen coordinates, as accessibility clients expect; only the corner needs mapping.
    return QRect(box()->mapToGlobal(inBox.topLeft()), inBox.size());
}

// -1 says that no character was found, whatever the point.
int AccessibleComboBox::offsetAtPoint(const QPoint&) const
{
    return -1;
}

void AccessibleComboBox::scrollToSubstring(int, int)
{
}

// No formatting is reported: an empty string, with -1 for both ends of the run.
QString AccessibleComboBox::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    return {};
}
