#include "player.h"

#include <QProcess>
#include <QStandardPaths>
#include <utility>

namespace {

ProcessStarter& CustomStarter()
{
    static ProcessStarter starter;
    return starter;
}

// The player inherits our working directory rather than the file's folder: it is given the full path,
// and a folder that is gone or unreadable must not keep it from starting.
bool StartDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

// The names to look for, in order. Outside Windows the players are usually installed under a
// lower-case name without ".exe"; the exact name goes first, so that it wins anywhere on PATH.
QStringList CandidateNames(const QString& program)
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

QString PlayerProgramName(Player player)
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
    const QString program = PlayerProgramName(player);
    if (program.isEmpty())
        return {};
    return program + QLatin1String(" \"") + path + QLatin1Char('"');
}

QString FindPlayer(Player player)
{
    const QString program = PlayerProgramName(player);
    if (program.isEmpty())
        return {};
    for (const QString& name : CandidateNames(program)) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

bool StartPlayer(Player player, const QString& path)
{
    const QString program = FindPlayer(player);
    if (program.isEmpty())
        return false;
    const QStringList arguments { path };
    const ProcessStarter& starter = CustomStarter();
    return starter ? starter(program, arguments) : StartDetached(program, arguments);
}

void SetProcessStarter(ProcessStarter starter)
{
    CustomStarter() = std::move(starter);
}
