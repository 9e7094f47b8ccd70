#pragma once

// The window's fonts: which families it takes, and the sizes at which its
// fixed texts fit their boxes.

#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <thread>

// The first of the wanted families that the system has, so that fonts are
// not searched for by fallback on every use; otherwise when it has none.
QString installedFamily(std::initializer_list<const char*> wanted, const QString& otherwise);

// The font of the window's controls and captions.
QFont windowFont(bool bold = false);

// The largest size, from the font's own down in small steps, at which every
// text fits room: a machine without the window's first families falls back
// to a wider one, and a fixed text is never cut.
QFont fittedFont(QFont font, const QStringList& texts, QSize room);

// The song list's font: "Terminal" 9 pt where the system has it, else its
// fixed-width font.
QFont songListFont();

// Reads the system's font list on a thread of its own (the font database
// may be used from any thread), so that the first font used waits less; no
// thread where none can be started. Join it before the first font is used:
// every handler of the window still runs on the one thread.
std::jthread startFontList();
