/*
 * Sorts events by type and, for resizes, moves, updates and exposes, also by receiver.
 */
#include "windowsystemevent.h"

#include <QEvent>
#include <QWidget>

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
        // A QWindow passes at once, a QWidget only when top-level.
        if (watched->isWindowType())
            return true;
        return watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow();
    default:
        return false;
    }
}
