#pragma once

#include <QAbstractNativeEventFilter>

class QSize;
class QWidget;

// While the side bar slides, the window asks the X server for a new width on
// every step, and a window manager answers each with a ConfigureNotify that
// comes a step or more late. Qt takes such a late answer for the window's
// size: it sizes the window back to a width the slide has left and paints
// it there, once more per step, before the next step. For as long as it
// lives (or until stop), this filter drops the window's late answers: a
// ConfigureNotify of the window's height whose width lies between the
// slide's first width and the width asked last, that one not included. The
// answer to the width asked last comes through, and so does any size the
// manager chose itself; after stop every answer does. Only on X11.
class LateResizes : public QAbstractNativeEventFilter {
public:
    explicit LateResizes(QWidget* window);
    // For the X window xWindow, now of size (in the X server's pixels), whose
    // logical pixels are ratio of the server's.
    LateResizes(quint32 xWindow, QSize size, qreal ratio);
    ~LateResizes() override;
    LateResizes(const LateResizes&) = delete;
    LateResizes& operator=(const LateResizes&) = delete;

    // The window's width, in its logical pixels, has just been asked for.
    void asked(int width);
    // Lets every answer through from now on: called before the events of the
    // slide's last step, whose answer is the window's final size.
    void stop() { m_window = 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void start(quint32 xWindow, QSize size, qreal ratio);

    quint32 m_window = 0; // the X window; 0 once stopped or not on X11
    qreal m_ratio = 1;
    int m_height = 0; // in the X server's pixels, as the widths
    int m_first = 0;
    int m_last = 0;
};
