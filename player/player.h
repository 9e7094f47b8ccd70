#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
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
// shell, so that path reaches it as exactly one argument, whatever it holds.
// Returns whether a process was started; a player that is not found or
// cannot be started has no other effect.
bool startPlayer(Player player, const QString& path);
// The same with the path as the file system's bytes, which reach the player
// unchanged whether or not they are valid UTF-8.
bool startPlayer(Player player, const QByteArray& path);

// Test seam: replaces the detached process start (program, arguments).
// An empty function restores the real one.
using ProcessStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
void setProcessStarter(ProcessStarter starter);
