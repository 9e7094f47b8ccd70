/*
 * Passes a left click on a label on to its button, through an event filter that the label owns as
 * its child.
 */
#include "captionclick.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>

CaptionClick::CaptionClick(QLabel* caption, QAbstractButton* box)
    : QObject(caption)
    , m_caption(caption)
    , m_box(box)
{
    caption->installEventFilter(this);
}

bool CaptionClick::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_caption || event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // m_box is a QPointer, so it reads as null once the button has been destroyed before the
    // label.
    if (mouse->button() != Qt::LeftButton || !m_caption->rect().contains(mouse->position().toPoint())
        || !m_box || !m_box->isEnabled())
        return false;
    m_box->click();
    return true;
}
