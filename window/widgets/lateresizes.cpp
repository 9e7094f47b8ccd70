#include "lateresizes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QtMath>

#include <xcb/xcb.h>

LateResizes::LateResizes(QWidget* window)
{
    if (QGuiApplication::platformName() != u"xcb" || !window->internalWinId())
        return;
    m_window = quint32(window->internalWinId());
    m_ratio = window->devicePixelRatioF();
    m_height = qRound(window->height() * m_ratio);
    m_first = m_last = qRound(window->width() * m_ratio);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

LateResizes::~LateResizes()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

void LateResizes::asked(int width)
{
    m_last = qRound(width * m_ratio);
}

bool LateResizes::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_window || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_CONFIGURE_NOTIFY) // also the manager's own (sent) answers
        return false;
    const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
    if (configure->window != m_window || configure->height != m_height)
        return false;
    const int width = configure->width;
    return m_first <= m_last ? width >= m_first && width < m_last : width <= m_first && width > m_last;
}
