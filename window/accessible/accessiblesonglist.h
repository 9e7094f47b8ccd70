#pragma once

#include <QAccessibleWidget>

class QPlainTextEdit;

// A read-only plain text box (the song list) as assistive technologies hear
// it: a multi-line text that can be read, selected and copied, as Qt's own
// interface gives it, except that it is not showing while it lies wholly
// outside its window. The song list stands beyond the closed side bar, where
// no one sees it; it is still a visible widget to Qt, which would report it
// as showing.
class AccessibleSongList : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleSongList(QPlainTextEdit* edit);

    // Whether any of widget lies inside its window.
    static bool isInsideItsWindow(const QWidget* widget);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QPlainTextEdit* edit() const;
    // The document's text, with line breaks as '\n'.
    QString plainText() const;
};
