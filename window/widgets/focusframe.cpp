/*
 * Keeps a coloured ring over one followed control. follow() moves the event filter from the old
 * control to the new one, and place() then fits the frame to it, again whenever that control
 * moves, resizes, shows or hides.
 */
#include "focusframe.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>

FocusFrame::FocusFrame(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FocusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusFrame::follow(QWidget* control)
{
    if (control == m_control)
        return;
    if (m_control)
        m_control->removeEventFilter(this);
    // mapTo() in place() needs the parent to be an ancestor of the control, so others count as
    // none.
    m_control = control && parentWidget() && parentWidget()->isAncestorOf(control) ? control : nullptr;
    if (m_control)
        m_control->installEventFilter(this);
    place();
}

void FocusFrame::place()
{
    if (!m_control || !m_control->isVisible()) {
        hide();
        return;
    }
    const QRect area(m_control->mapTo(parentWidget(), QPoint(0, 0)), m_control->size());
    setGeometry(area);
    // Only the ring is ours: inside it the control shows and repaints as ever.
    setMask(QRegion(rect()) - QRegion(rect().adjusted(Thickness, Thickness, -Thickness, -Thickness)));
    raise();
    show();
    update();
}

void FocusFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The mask cuts this fill to the ring: over a 100 by 30 control, the inner 96 by 26 pixels
    // stay uncovered.
    painter.fillRect(rect(), colour());
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
