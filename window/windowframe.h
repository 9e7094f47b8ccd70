#pragma once

#include <QMargins>

class QWidget;

// The frame around a top-level window, in its logical pixels, as far as it
// is known. On X11 it is what the window manager announces in the window's
// _NET_FRAME_EXTENTS; where no manager announces one (none runs, or one that
// sets no such property, as weston's XWayland, whose frame window also holds
// an invisible shadow), there is no frame to count: a frame guessed from the
// parent window's geometry, as Qt's frameGeometry() then is, is not the
// frame. Elsewhere it is the frame the platform reports (on Wayland the title
// bar Qt draws itself).
QMargins windowFrame(const QWidget* window);
