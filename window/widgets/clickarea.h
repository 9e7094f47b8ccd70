#pragma once

#include <QWidget>

// A transparent area that reports a click of the left mouse button released
// inside it. It draws nothing: what lies under it (the window's artwork)
// shows through.
class ClickArea : public QWidget {
    Q_OBJECT
public:
    explicit ClickArea(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};
