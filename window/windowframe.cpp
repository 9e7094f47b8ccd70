/*
 * Measures a window's frame by one of two routes: on xcb it asks the X server for a property and
 * scales the answer to logical pixels; elsewhere it takes the difference between Qt's outer and
 * inner geometry.
 */
#include "windowframe.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtMath>

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>

namespace {
// The frame extents the window manager set on the X window, in the screen's
// pixels (left, right, top, bottom), or null margins where none are set.
QMargins announcedFrame(xcb_connection_t* connection, xcb_window_t window)
{
    static constexpr char Name[] = "_NET_FRAME_EXTENTS";
    // The 1 means only-if-exists, so asking creates no atom. The caller owns each xcb reply and
    // must free() it, hence the deleter.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof Name - 1, Name), nullptr),
        &free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return {}; // no client ever named it: no manager sets it
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> property(
        xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr),
        &free);
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 16)
        return {};
    const auto* extents = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
    // The property runs left, right, top, bottom but QMargins takes left, top, right, bottom, so
    // indices 1 and 2 trade places.
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}
} // namespace

QMargins windowFrame(const QWidget* window)
{
    if (QGuiApplication::platformName() != u"xcb") {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom());
    }
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Unlike winId(), internalWinId() creates no native window; it is 0 while there is none.
    if (!x11 || !window->internalWinId())
        return {};
    const QMargins frame = announcedFrame(x11->connection(), xcb_window_t(window->internalWinId()));
    // At a ratio of 2, a top of 75 becomes qRound(37.5) = 38.
    const qreal ratio = window->devicePixelRatioF();
    return QMargins(qRound(frame.left() / ratio), qRound(frame.top() / ratio), qRound(frame.right() / ratio),
        qRound(frame.bottom() / ratio));
}
