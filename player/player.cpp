#include "player.h"

#include <QProcess>
#include <QStandardPaths>
#include <utility>

namespace {

ProcessStarter& customStarter()
{
    static ProcessStarter starter;
    return starter;
}

// The player inherits our working directory rather than the file's folder: it is given the full path,
// and a folder that is gone or unreadable must not keep it from starting.
bool startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

// The names to look for, in order. Outside Windows the players are usually installed under a
// lower-case name without ".exe"; the exact name goes first, so that it wins anywhere on PATH.
QStringList candidateNames(const QString& program)
{
    QStringList names { program };
#ifndef Q_OS_WIN
    const QString exe = QStringLiteral(".exe");
    if (program.endsWith(exe))
        names.append(program.chopped(exe.size()).toLower());
#endif
    return names;
}

} // namespace

QString playerProgramName(Player player)
{
    switch (player) {
    case Player::Winamp:
        return QStringLiteral("winamp.exe");
    case Player::ZdSpc:
        return QStringLiteral("Zdspc.exe");
    case Player::None:
        break;
    }
    return {};
}

QString PlayerCommand(Player player, const QString& path)
{
    const QString program = playerProgramName(player);
    if (program.isEmpty())
        return {};
    return program + QLatin1String(" \"") + path + QLatin1Char('"');
}

QString findPlayer(Player player)
{
    const QString program = playerProgramName(player);
    if (program.isEmpty())
        return {};
    for (const QString& name : candidateNames(program)) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

bool startPlayer(Player player, const QString& path)
{
    const QString program = findPlayer(player);
    if (program.isEmpty())
        return false;
    const QStringList arguments { path };
    const ProcessStarter& starter = customStarter();
    return starter ? starter(program, arguments) : startDetached(program, arguments);
}

void setProcessStarter(ProcessStarter starter)
{
    customStarter() = std::move(starter);
}
