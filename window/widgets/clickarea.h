#pragma once

#include <QWidget>

// A transparent area that reports a click of the left mouse button released
// inside it. It draws nothing: what lies under it (the window's artwork)
// shows through.
//
// It is also a button for the keyboard: Tab reaches it (a mouse click does
// not move the focus to it), and Return, the keypad's Enter or Space click
// it, as they press a push button. Assistive technologies hear it as a
// button with a Press action (AccessibleClickArea).
class ClickArea : public QWidget {
    Q_OBJECT
public:
    explicit ClickArea(QWidget* parent = nullptr);

public slots:
    // What a click of the mouse does.
    void click();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_pressed = false;
    bool m_spacePressed = false;
};
