#pragma once

// On a Wayland desktop whose compositor leaves the window frame to its
// clients, Qt draws its own title bar, and that one always has a maximise
// button, which this fixed-size window must not have. There, if an X display
// is there too (XWayland), the window is shown through it, framed by the
// compositor's own window manager, which gives a window of fixed size no
// maximise button. Compositors that draw the frames themselves (server-side
// decorations) keep the window on Wayland. Nothing changes where the user
// chose a platform (QT_QPA_PLATFORM or -platform), nor on X11.
// Called before the QApplication is made.
void preferCompositorFrame(int argc, char* argv[]);
