#include "compositorframe.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

#include <wayland-client.h>

namespace {
// Whether Qt would take the Wayland platform: it does on a Wayland session,
// except on GNOME, where it takes XWayland by itself.
bool qtWouldUseWayland()
{
    if (qgetenv("XDG_SESSION_TYPE") != "wayland")
        return false;
    const QByteArray current = qgetenv("XDG_CURRENT_DESKTOP").toLower();
    const QByteArray session = qgetenv("XDG_SESSION_DESKTOP").toLower();
    return !current.contains("gnome") && !session.contains("gnome");
}

// Whether the compositor offers to draw the frames of its clients (the
// xdg-decoration protocol); false also where it cannot be reached.
bool compositorDrawsFrames()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return false;
    bool offered = false;
    const wl_registry_listener listener {
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
                *static_cast<bool*>(data) = true;
        },
        [](void*, wl_registry*, uint32_t) {},
    };
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offered);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}
} // namespace

void preferCompositorFrame(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return;
    }
    if (!qtWouldUseWayland() || qEnvironmentVariableIsEmpty("DISPLAY") || compositorDrawsFrames())
        return;
    // XWayland first; Wayland itself where the X display cannot be reached.
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}
