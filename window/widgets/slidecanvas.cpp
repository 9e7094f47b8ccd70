#include "slidecanvas.h"

#include "windowsystemevent.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <QtMath>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {
xcb_connection_t* x11Connection()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
} // namespace

SlideCanvas* SlideCanvas::start(QWidget* window, const Artwork& ground, int widest)
{
    if (QGuiApplication::platformName() != u"xcb" || !x11Connection() || !window->internalWinId()
        || !window->windowHandle() || widest <= 0)
        return nullptr;
    QBackingStore* store = window->backingStore();
    if (!store)
        return nullptr;
    return new SlideCanvas(window, ground, store, widest);
}

SlideCanvas::SlideCanvas(QWidget* window, const Artwork& ground, QBackingStore* store, int widest)
    : QObject(window)
    , m_window(window)
    , m_ground(ground)
    , m_store(store)
    , m_xWindow(quint32(window->internalWinId()))
    , m_widest(qMax(widest, window->width()))
{
    // What Qt has still to paint (the box just clicked) is painted first:
    // its paint would size the backing store back to the window.
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    paint();
    // Qt paints nothing of the window from here on. Only the window's own
    // updates are held: Qt would leave out of the picture each control whose
    // updates are held too.
    window->setAttribute(Qt::WA_UpdatesDisabled);
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

SlideCanvas::~SlideCanvas()
{
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeNativeEventFilter(this);
        application->removeEventFilter(this);
    }
}

// The window as its paint would draw it, at the widest width: the ground
// and, over it, the controls.
void SlideCanvas::paint()
{
    const QSize size(m_widest, m_window->height());
    const QRegion all(QRect(QPoint(), size));
    m_store->resize(size);
    m_store->beginPaint(all);
    QPaintDevice* device = m_store->paintDevice();
    if (device) {
        QPainter painter(device);
        paintArtwork(painter, all, m_ground);
    }
    m_eventful = false;
    if (device) {
        // Each of the window's own children in its stacking order: the
        // window's rectangle would clip a render of the window to the width
        // it has now.
        for (QObject* child : m_window->children()) {
            auto* control = qobject_cast<QWidget*>(child);
            if (control && !control->isWindow() && control->isVisible())
                control->render(device, control->pos(), QRegion(), QWidget::DrawChildren);
        }
    }
    m_store->endPaint();
}

void SlideCanvas::show(const QRect& area)
{
    if (m_store->size() != QSize(m_widest, m_window->height())) // Qt sized it back to the window
        paint();
    const QRect shown = area & QRect(0, 0, m_widest, m_window->height());
    if (!shown.isEmpty())
        m_store->flush(shown, m_window->windowHandle());
}

void SlideCanvas::endStep()
{
    if (m_finished || !m_window)
        return;
    if (m_eventful) {
        paint();
        show(m_window->rect());
    }
    if (xcb_connection_t* connection = x11Connection())
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void SlideCanvas::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_window) {
        m_window->setAttribute(Qt::WA_UpdatesDisabled, false);
        m_window->update(); // painted whole, at its own size
    }
    deleteLater();
}

bool SlideCanvas::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_finished && !isWindowSystemEvent(watched, event))
        m_eventful = true;
    return false;
}

bool SlideCanvas::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (m_finished || !m_window || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_EXPOSE)
        return false;
    const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
    if (expose->window != m_xWindow)
        return false;
    // Qt takes the Exposes queued behind this one off its queue unseen: as
    // the window grows they are the strips to the right of this one. A strip
    // of the window's height is shown with all that lies right of it; any
    // other area, the whole window.
    const qreal ratio = m_window->devicePixelRatioF();
    const int left = qFloor(expose->x / ratio);
    if (expose->y == 0 && qCeil(expose->height / ratio) >= m_window->height())
        show(QRect(left, 0, m_widest - left, m_window->height()));
    else
        show(m_window->rect());
    return false; // Qt, whose painting is held, does nothing with it
}
