/*
 * Serves a plain text box to assistive technologies through Qt's text interface, working on the
 * box's own document and cursor rather than on a copy of its state. Offsets count characters from
 * 0, and those that come from outside are clamped or refused before they reach the document.
 * Reading the cursor gives a copy, so each change of caret or selection is made on that copy and
 * then set back on the box.
 */
#include "accessiblesonglist.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

AccessibleSongList::AccessibleSongList(QPlainTextEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

QPlainTextEdit* AccessibleSongList::edit() const
{
    return static_cast<QPlainTextEdit*>(widget());
}

// One shared pixel is enough. A widget 200 wide at x = -200 covers -200 to -1 and is outside; at
// -199 its last column shows.
bool AccessibleSongList::isInsideItsWindow(const QWidget* widget)
{
    const QWidget* window = widget->window();
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return area.intersects(window->rect());
}

void* AccessibleSongList::interface_cast(QAccessible::InterfaceType type)
{
    // Without this answer Qt would not find the text methods, since the base class knows nothing
    // of them.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State AccessibleSongList::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.selectable = true;
    if (edit()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    if (!isInsideItsWindow(edit()))
        state.offscreen = true;
    return state;
}

QString AccessibleSongList::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return plainText();
    return QAccessibleWidget::text(type);
}

QString AccessibleSongList::plainText() const
{
    return edit()->toPlainText();
}

int AccessibleSongList::selectionCount() const
{
    return edit()->textCursor().hasSelection() ? 1 : 0;
}

void AccessibleSongList::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = edit()->textCursor();
    // The box has a single cursor, so index 0 is the only selection there can be; for any other
    // the offsets stay 0 and 0.
    if (selectionIndex != 0 || !cursor.hasSelection())
        return;
    *startOffset = cursor.selectionStart();
    *endOffset = cursor.selectionEnd();
}

void AccessibleSongList::addSelection(int startOffset, int endOffset)
{
    // With one cursor there is no second selection to add: the new range replaces the old.
    setSelection(0, startOffset, endOffset);
}

void AccessibleSongList::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = edit()->textCursor();
    cursor.clearSelection();
    edit()->setTextCursor(cursor);
}

void AccessibleSongList::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const int count = characterCount();
    QTextCursor cursor = edit()->textCursor();
    // The first move sets anchor and position together, the second moves the position alone. From
    // 10 to 3 leaves the caret at 3, and selection() then reports 3 to 10.
    cursor.setPosition(std::clamp(startOffset, 0, count));
    cursor.setPosition(std::clamp(endOffset, 0, count), QTextCursor::KeepAnchor);
    edit()->setTextCursor(cursor);
}

int AccessibleSongList::cursorPosition() const
{
    return edit()->textCursor().position();
}

void AccessibleSongList::setCursorPosition(int position)
{
    QTextCursor cursor = edit()->textCursor();
    // QTextCursor refuses a position outside the document, so it is brought to the nearest end
    // instead.
    cursor.setPosition(std::clamp(position, 0, characterCount()));
    edit()->setTextCursor(cursor);
}

QString AccessibleSongList::text(int startOffset, int endOffset) const
{
    const QString all = plainText();
    const int start = std::clamp(startOffset, 0, static_cast<int>(all.size()));
    // The end is held at or after the start, so a reversed range gives an empty text: 5 to 2
    // becomes 5 to 5.
    const int end = std::clamp(endOffset, start, static_cast<int>(all.size()));
    return all.mid(start, end - start);
}

int AccessibleSongList::characterCount() const
{
    // The document counts one more: the end of its last block.
    return std::max(0, edit()->document()->characterCount() - 1);
}

QRect AccessibleSongList::characterRect(int offset) const
{
    // The end position is refused too: no character stands there, and at() below needs a valid
    // index.
    if (offset < 0 || offset >= characterCount())
        return {};
    QTextCursor cursor(edit()->document());
    cursor.setPosition(offset);
    QRect rect = edit()->cursorRect(cursor);
    // The width of the character the cursor stands before.
    const QChar character = plainText().at(offset);
    // The cursor's rectangle is only as wide as the caret, so the width comes from the font. At
    // least one pixel is kept for characters without a width, such as a line break.
    rect.setWidth(std::max(1, edit()->fontMetrics().horizontalAdvance(character)));
    return QRect(edit()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int AccessibleSongList::offsetAtPoint(const QPoint& point) const
{
    const QPoint inViewport = edit()->viewport()->mapFromGlobal(point);
    // cursorForPosition() gives the nearest character even for a point outside, so such points are
    // ruled out first.
    if (!edit()->viewport()->rect().contains(inViewport))
        return -1;
    return edit()->cursorForPosition(inViewport).position();
}

void AccessibleSongList::scrollToSubstring(int startIndex, int endIndex)
{
    // The end is brought into view first and the start last, so the start stays visible where the
    // range is taller than the box. The caret is left at the start, with nothing selected.
    const int count = characterCount();
    QTextCursor cursor(edit()->document());
    cursor.setPosition(std::clamp(endIndex, 0, count));
    edit()->setTextCursor(cursor);
    edit()->ensureCursorVisible();
    cursor.setPosition(std::clamp(startIndex, 0, count));
    edit()->setTextCursor(cursor);
    edit()->ensureCursorVisible();
}

// One run of the same look: the whole text, in the box's font and colours.
QString AccessibleSongList::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    // Unlike characterRect(), this takes the offset after the last character, where the caret can
    // stand.
    if (offset < 0 || offset > characterCount())
        return {};
    *startOffset = 0;
    *endOffset = characterCount();
    const QFont font = edit()->font();
    // A font sized in pixels has a point size of -1; 9 is given then.
    return QStringLiteral("font-family:\"%1\";font-size:%2pt;")
        .arg(font.family())
        .arg(font.pointSize() > 0 ? font.pointSize() : 9);
}
