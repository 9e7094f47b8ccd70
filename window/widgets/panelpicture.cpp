#include "panelpicture.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

// The artwork at the top left; where the window is wider than the artwork
// (no frame), the rest takes the colour of the artwork's right edge.
// Each rectangle of the area is painted under a clip of its own: under the
// many-rectangled clip that the controls leave, Qt blends line by line and
// hands the lines to a pool of threads, which the first paint had to start.
void paintArtwork(QPainter& painter, const QRegion& area, const QColor& beyondArtwork, const QPixmap& artwork)
{
    painter.save();
    for (const QRect& part : area) {
        painter.setClipRect(part);
        if (const QRect shown = part & artwork.rect(); !shown.isEmpty())
            painter.drawPixmap(shown.topLeft(), artwork, shown);
        for (const QRect& beyond : QRegion(part) - artwork.rect())
            painter.fillRect(beyond, beyondArtwork);
    }
    painter.restore();
}

namespace {
// Painting, and the window system's resizing, moving and exposing of a
// window (this one or another); the same events for a control mean that it
// changed.
bool isWindowSystemEvent(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        return true;
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Expose:
        if (watched->isWindowType())
            return true;
        return watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow();
    default:
        return false;
    }
}
} // namespace

PanelPicture::PanelPicture(QWidget* client, const QPixmap& artwork, const QColor& beyondArtwork)
    : QGraphicsEffect(client)
    , m_client(client)
    , m_artwork(artwork)
    , m_beyondArtwork(beyondArtwork)
{
    QCoreApplication::instance()->installEventFilter(this);
}

void PanelPicture::draw(QPainter* painter)
{
    if (m_picture.isNull())
        drawSource(painter);
    else
        painter->drawPixmap(0, 0, m_picture);
}

bool PanelPicture::eventFilter(QObject* watched, QEvent* event)
{
    if (!isWindowSystemEvent(watched, event)) {
        m_picture = QPixmap();
        m_eventful = true;
    }
    return false;
}

void PanelPicture::takePicture()
{
    const qreal ratio = m_client->devicePixelRatioF();
    QPixmap picture(m_client->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    {
        QPainter painter(&picture);
        paintArtwork(painter, m_client->rect(), m_beyondArtwork, m_artwork);
    }
    m_eventful = false;
    m_client->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    if (!m_eventful) // nothing changed on the way
        m_picture = picture;
}
