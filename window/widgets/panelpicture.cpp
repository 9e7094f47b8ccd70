#include "panelpicture.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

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

PanelPicture::PanelPicture(QWidget* client, const Artwork& ground)
    : QGraphicsEffect(client)
    , m_client(client)
    , m_ground(ground)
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
        paintArtwork(painter, m_client->rect(), m_ground);
    }
    m_eventful = false;
    m_client->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    if (!m_eventful) // nothing changed on the way
        m_picture = picture;
}
