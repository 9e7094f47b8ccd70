#include "player.h"

#include <QFile>
#include <QStandardPaths>
#include <utility>

#ifdef Q_OS_WIN
#include <QProcess>
#else
#include <QScopeGuard>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#endif

namespace {

ProcessStarter& customStarter()
{
    static ProcessStarter starter;
    return starter;
}

#ifdef Q_OS_WIN

bool startDetached(const QByteArray& program, const QList<QByteArray>& arguments)
{
    QStringList texts;
    for (const QByteArray& argument : arguments)
        texts.append(QFile::decodeName(argument));
    return QProcess::startDetached(QFile::decodeName(program), texts);
}

#else

// Our own start rather than QProcess, which re-encodes arguments through the locale (a name that is not
// valid UTF-8 would arrive changed) and lets the player inherit every descriptor opened without
// close-on-exec.
//
// A double fork: the intermediate child spawns the player and ends at once, and we reap it, so no
// zombie is left and nobody waits for the player, which becomes init's child. The player inherits our
// working directory rather than the file's folder: it is given the full path, and a folder that is gone
// or unreadable must not keep it from starting. It gets our environment, stdin from /dev/null, our
// stdout and stderr, no other descriptor, no blocked or ignored signal, and a session of its own, so
// that closing our terminal does not end it.
bool startDetached(const QByteArray& program, const QList<QByteArray>& arguments)
{
    // Everything the intermediate child uses is built before the fork: a child of a threaded program
    // may not allocate or take any lock that another thread could have held at the fork.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    char** const envp = environ;

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    const auto destroyActions = qScopeGuard([&] { posix_spawn_file_actions_destroy(&actions); });
    if (posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0
        || posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) != 0)
        return false;

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    const auto destroyAttributes = qScopeGuard([&] { posix_spawnattr_destroy(&attributes); });
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    if (posix_spawnattr_setsigmask(&attributes, &noSignals) != 0
        || posix_spawnattr_setsigdefault(&attributes, &allSignals) != 0
        || posix_spawnattr_setflags(
               &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID)
            != 0)
        return false;

    const pid_t intermediate = fork();
    if (intermediate < 0)
        return false;
    if (intermediate == 0) {
        // posix_spawn reports a failed exec of the player as its result; the exit status carries it.
        pid_t player = 0;
        const int error = posix_spawn(&player, argv.front(), &actions, &attributes, argv.data(), envp);
        _exit(error == 0 ? 0 : 1);
    }

    int status = 0;
    while (waitpid(intermediate, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#endif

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

bool startPlayer(Player player, const QByteArray& path)
{
    // An argument ends at its first NUL byte: such a path would reach the player cut short.
    if (path.contains('\0'))
        return false;
    const QByteArray program = QFile::encodeName(findPlayer(player));
    if (program.isEmpty())
        return false;
    const QList<QByteArray> arguments { path };
    const ProcessStarter& starter = customStarter();
    return starter ? starter(program, arguments) : startDetached(program, arguments);
}

void setProcessStarter(ProcessStarter starter)
{
    customStarter() = std::move(starter);
}
