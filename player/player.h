#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// The outside player that a double-click or Return starts on a sound file.
enum class Player { None, Winamp, ZdSpc };

// The command line for the chosen player: its program name, a blank and the
// path in double quotes ("winamp.exe \"/music/a.spc\""); empty for None.
// Built for display and tests: the process itself is started without a
// shell, see startPlayer.
QString PlayerCommand(Player player, const QString& path);

// "winamp.exe" or "Zdspc.exe"; empty for None.
QString playerProgramName(Player player);

// The player's executable found on PATH: the program name as it stands and,
// on hosts other than Windows, also in lower case without ".exe" ("winamp",
// "zdspc"). Empty when it is not found.
QString findPlayer(Player player);

// Starts the chosen player on path without waiting for it and without a
// shell. path is the name's exact bytes as the file system holds them, valid
// UTF-8 or not, and reaches the player byte for byte as its one argument.
// Returns whether the player was started; a player that is not found or
// cannot be started, and a path holding a NUL byte (which no argument can
// carry), start nothing and have no other effect.
bool startPlayer(Player player, const QByteArray& path);

// Test seam: replaces the detached process start. program is the path bytes
// of the player's executable, arguments is { path }. An empty function
// restores the real one.
using ProcessStarter = std::function<bool(const QByteArray& program, const QList<QByteArray>& arguments)>;
void setProcessStarter(ProcessStarter starter);
