#pragma once

#include "artwork.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

class QBackingStore;
class QWidget;

// On X11 a window that grows keeps what it shows, and the X server asks
// only for the strip it uncovers (an Expose). Qt instead paints the whole
// window again on every resize and sends all of it to the server, which on
// each step of the side bar's slide costs the server a full window's upload
// and copy, and the program a round trip before it may paint again. While
// the side bar slides, this paints the window once, at the slide's widest
// width, into the window's own backing store, holds Qt's painting of the
// window, and answers each Expose of the window with that strip of the
// picture. After each step it waits for the X server to have done the
// step, as Qt's painting did, so that the steps reach the server one by one
// (a window manager may still merge those it falls behind on).
//
// Any event but the window system's own (input, timers, posted calls) may
// change what a control shows: the picture is painted again after that step
// and the window shown whole. At finish Qt paints the window itself again.
class SlideCanvas : public QObject, public QAbstractNativeEventFilter {
public:
    // For window, whose controls lie over ground, and whose slide grows it
    // at most to widest (logical pixels, the window's own width without its
    // frame). Returns nullptr, and holds nothing, where the window is no X11
    // window with a backing store; the slide then paints as Qt does. A child
    // of window.
    static SlideCanvas* start(QWidget* window, const Artwork& ground, int widest);
    ~SlideCanvas() override;

    // After each step's pending events: a step in which some event may have
    // changed a control paints the picture again and shows the window whole;
    // then one round trip to the X server.
    void endStep();
    // The slide has ended: Qt paints the window again; this goes away.
    void finish();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SlideCanvas(QWidget* window, const Artwork& ground, QBackingStore* store, int widest);
    void paint();
    void show(const QRect& area);

    QPointer<QWidget> m_window;
    Artwork m_ground;
    QBackingStore* m_store;
    quint32 m_xWindow;
    int m_widest;
    bool m_eventful = false;
    bool m_finished = false;
};
