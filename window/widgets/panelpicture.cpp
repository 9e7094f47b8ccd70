/*
 * Draws the client area from a stored picture while one is held, and live otherwise. The filter on
 * the application drops the picture at the first event that isWindowSystemEvent does not
 * recognise.
 */
#include "panelpicture.h"

#include "windowsystemevent.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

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
        // The inner scope ends this painter before render() paints on the same pixmap.
        QPainter painter(&picture);
        paintArtwork(painter, m_client->rect(), m_ground);
    }
    // Cleared just before rendering, so that an event arriving meanwhile sets it again and the
    // picture is not kept.
    m_eventful = false;
    m_client->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    if (!m_eventful) // nothing changed on the way
        m_picture = picture;
}
