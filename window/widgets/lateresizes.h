#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QSize;
class QWidget;

// While the side bar slides, the window asks the X server for a new width on
// every step, and a window manager answers each with a ConfigureNotify that
// comes a step or more late. Qt takes such a late answer for the window's
// size: it sizes the window back to a width the slide has left and paints
// it there, once more per step, and after the slide the window would still
// be sized back and forth by the answers on their way. This filter drops the
// window's late answers: a ConfigureNotify of the window's height whose
// width lies between the slide's first width and the width asked last, that
// one not included. The answer to the width asked last comes through, and
// so does any size the manager chose itself. Once the slide has ended
// (finish), it goes away with the answer to the last width, or after a
// while if none comes, or as the window's next slide starts. Only on X11;
// elsewhere it goes away at finish.
class LateResizes : public QObject, public QAbstractNativeEventFilter {
public:
    // A child of window; ends the window's filter of a slide before.
    explicit LateResizes(QWidget* window);
    // For the X window xWindow, now of size (in the X server's pixels), whose
    // logical pixels are ratio of the server's; a child of parent, as above.
    LateResizes(quint32 xWindow, QSize size, qreal ratio, QObject* parent = nullptr);
    ~LateResizes() override;

    // The window's width, in its logical pixels, has just been asked for.
    void asked(int width);
    // The slide has ended: what comes now is the answer to the last width.
    void finish();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // How long the filter waits for the answer to the last width after finish.
    static constexpr int LastAnswerWait = 1000; // milliseconds

private:
    void start(quint32 xWindow, QSize size, qreal ratio);
    void end();

    quint32 m_window = 0; // the X window; 0 once ended or not on X11
    qreal m_ratio = 1;
    int m_height = 0; // in the X server's pixels, as the widths
    int m_first = 0;
    int m_last = 0;
    bool m_finished = false;
};
