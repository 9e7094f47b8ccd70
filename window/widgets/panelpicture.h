#pragma once

#include "artwork.h"

#include <QGraphicsEffect>
#include <QPixmap>

class QPainter;
class QWidget;

// While the side bar slides only the window's edge moves, yet Qt repaints
// every control on every step. This effect on the client area draws one
// picture of it instead, for as long as nothing but the window system's
// resizing, exposing and painting happens. Any other event (input, timers,
// posted calls) may change what a control shows: it drops the picture before
// the event is handled, and the controls paint themselves again. A new
// picture is taken after a step without such events.
class PanelPicture : public QGraphicsEffect {
public:
    // ground: what lies under the client area's controls (the window's artwork).
    PanelPicture(QWidget* client, const Artwork& ground);

    bool hasPicture() const { return isEnabled() && !m_picture.isNull(); }

    // Called around each step: the picture is (re)taken after a step in
    // which nothing dropped it.
    void beginStep() { m_eventful = false; }
    void endStep()
    {
        if (!m_eventful && m_picture.isNull())
            takePicture();
    }

protected:
    void draw(QPainter* painter) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takePicture();

    QWidget* m_client;
    Artwork m_ground;
    QPixmap m_picture;
    bool m_eventful = false;
};
