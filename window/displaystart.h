#pragma once

// The program needs a graphical display. Where Qt can reach none, it ends the
// program through qFatal with its advice to reinstall, and an abort. While a
// DisplayStart lives (around the making of the QApplication), Qt's messages
// are held back instead; if no display can be reached, the program says in
// one sentence which one it could not reach and ends with status 1. Once the
// display is reached, the held messages go on to the usual handler, in their
// order.
class DisplayStart {
public:
    DisplayStart();
    ~DisplayStart();
    DisplayStart(const DisplayStart&) = delete;
    DisplayStart& operator=(const DisplayStart&) = delete;
};
