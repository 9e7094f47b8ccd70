/*
 * Drops outdated X11 size answers while a window's width is being animated. The constructor
 * records the starting size and installs an application-wide native filter, asked() records each
 * requested width, and finish() starts the wait for the last answer. Widths are compared in the X
 * server's pixels, so logical ones are scaled by the ratio first.
 */
#include "lateresizes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <QtMath>

#include <xcb/xcb.h>

LateResizes::LateResizes(QWidget* window)
    : QObject(window)
{
    if (QGuiApplication::platformName() == u"xcb" && window->internalWinId()) {
        const qreal ratio = window->devicePixelRatioF();
        start(quint32(window->internalWinId()), window->size() * ratio, ratio);
    }
}

LateResizes::LateResizes(quint32 xWindow, QSize size, qreal ratio, QObject* parent)
    : QObject(parent)
{
    start(xWindow, size, ratio);
}

void LateResizes::start(quint32 xWindow, QSize size, qreal ratio)
{
    // A new slide of the window: the answers that one before still waits
    // for are this one's to judge.
    if (QObject* window = parent()) {
        for (QObject* child : window->children()) {
            // dynamic_cast because the class has no Q_OBJECT macro, which qobject_cast needs.
            if (auto* before = dynamic_cast<LateResizes*>(child); before && before != this)
                before->end();
        }
    }
    m_window = xWindow;
    m_ratio = ratio;
    m_height = size.height();
    m_first = m_last = size.width();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

LateResizes::~LateResizes()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

void LateResizes::asked(int width)
{
    // At a ratio of 1.5, a logical width of 301 gives 451.5, rounded to 452.
    m_last = qRound(width * m_ratio);
}

void LateResizes::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (!m_window || m_last == m_first) { // nothing asked that a late answer could undo
        end();
        return;
    }
    QTimer::singleShot(LastAnswerWait, this, &LateResizes::end);
}

void LateResizes::end()
{
    // deleteLater() acts only once control is back in the event loop; until then the zero makes
    // the filter pass everything.
    m_window = 0;
    deleteLater();
}

bool LateResizes::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_window || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, so it is masked off before the type is
    // compared.
    if ((event->response_type & ~0x80) != XCB_CONFIGURE_NOTIFY) // the manager's own answers are sent events
        return false;
    const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
    if (configure->window != m_window || configure->height != m_height)
        return false;
    const int width = configure->width;
    if (m_finished && width == m_last) {
        end(); // the answer to the last width: no late one can follow it
        return false;
    }
    // Growing from 400 to 600 drops 400 to 599; shrinking from 600 to 400 drops 401 to 600.
    return m_first <= m_last ? width >= m_first && width < m_last : width <= m_first && width > m_last;
}
