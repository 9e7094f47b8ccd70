#pragma once

class QEvent;
class QObject;

// Painting, and the window system's resizing, moving and exposing of a
// window (this one or another). The same events for a control, and every
// other event (input, timers, posted calls), may mean that what a control
// shows has changed.
bool isWindowSystemEvent(QObject* watched, QEvent* event);
