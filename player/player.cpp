#include "player.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <utility>

#include <cerrno>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Starts program with the one argument, byte for byte, detached: a child
// starts the player in a session of its own and ends, so that no process of
// ours is left to reap. Only async-signal-safe calls run after the fork.
bool startDetachedBytes(const QByteArray& program, const QByteArray& argument)
{
    char* const argv[]
        = { const_cast<char*>(program.constData()), const_cast<char*>(argument.constData()), nullptr };
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        setsid();
        const pid_t player = fork();
        if (player == 0) {
            close_range(3, ~0U, CLOSE_RANGE_CLOEXEC); // no descriptor of ours goes to the player
            execv(argv[0], argv);
            const char failed = 1;
            [[maybe_unused]] const ssize_t written = write(report[1], &failed, 1);
            _exit(127);
        }
        _exit(player < 0 ? 1 : 0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    // The pipe closes on a successful exec; a byte in it tells of a failed one.
    char failed = 0;
    ssize_t got;
    while ((got = read(report[0], &failed, 1)) < 0 && errno == EINTR) { }
    close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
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

bool startPlayer(Player player, const QByteArray& path)
{
    const QString program = findPlayer(player);
    if (program.isEmpty())
        return false;
    if (const ProcessStarter& starter = customStarter())
        return starter(program, { QFile::decodeName(path) });
    return startDetachedBytes(QFile::encodeName(program), path);
}

void setProcessStarter(ProcessStarter starter)
{
    customStarter() = std::move(starter);
}
