#pragma once

// A disk that stops answering, for tests: a FUSE mirror (bindfs) of a folder
// whose daemon is stopped with SIGSTOP and continued with SIGCONT. Every call
// on the mount waits while the daemon is stopped, as on a network share whose
// server went away.
//
// The mount lives only in a private mount namespace of the test process
// (enterPrivateMounts, called first thing in main, as `unshare -m` does), so
// nothing else on the machine ever waits on it; the daemon dies with the test
// (PR_SET_PDEATHSIG), and the destructor continues it and unmounts in every case.

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <csignal>
#include <cstdlib>

#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Moves this process into a mount namespace of its own in which no mount is
// shared with the machine. False where that is not allowed (no privilege, no
// user namespaces): the tests then skip.
inline bool enterPrivateMounts()
{
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

class StoppedDisk {
public:
    // Why no disk can be made here, or empty when one can.
    static QString unavailable(bool privateMounts)
    {
        if (!privateMounts)
            return QStringLiteral(
                "no private mount namespace can be made here (not root, no user namespaces)");
        if (access("/dev/fuse", R_OK | W_OK) != 0)
            return QStringLiteral("/dev/fuse is not available");
        if (QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty())
            return QStringLiteral("bindfs is not installed");
        return {};
    }

    // Mirrors source at mountPoint (both existing folders).
    StoppedDisk(const QByteArray& source, const QByteArray& mountPoint)
        : m_mountPoint(mountPoint)
    {
        const QByteArray program
            = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("bindfs")));
        m_daemon = fork();
        if (m_daemon == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            execl(program.constData(), "bindfs", "-f", source.constData(), mountPoint.constData(),
                static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200 && m_daemon > 0 && !isMounted(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ~StoppedDisk()
    {
        if (m_daemon <= 0)
            return;
        kill(m_daemon, SIGCONT);
        umount2(m_mountPoint.constData(), MNT_DETACH);
        kill(m_daemon, SIGTERM);
        waitpid(m_daemon, nullptr, 0);
    }
    StoppedDisk(const StoppedDisk&) = delete;
    StoppedDisk& operator=(const StoppedDisk&) = delete;

    bool isMounted() const
    {
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        if (!table.open(QIODevice::ReadOnly))
            return false;
        const QByteArray needle = ' ' + m_mountPoint + ' ';
        for (const QByteArray& line : table.readAll().split('\n')) {
            if (line.contains(needle) && line.contains(" - fuse"))
                return true;
        }
        return false;
    }

    void stop() { kill(m_daemon, SIGSTOP); }
    void answer() { kill(m_daemon, SIGCONT); }

private:
    QByteArray m_mountPoint;
    pid_t m_daemon = -1;
};

// Sees a window thread that froze: the thread beats while its event loop
// runs; a beat missing for a while means it waits on the stopped disk, and
// the disk is made to answer, so that the test ends and reports it instead
// of hanging.
class FreezeWatch {
public:
    explicit FreezeWatch(StoppedDisk& disk)
        : m_thread([this, &disk] {
            using namespace std::chrono;
            while (!m_done) {
                std::this_thread::sleep_for(milliseconds(50));
                const auto last = m_beat.load();
                if (steady_clock::now().time_since_epoch().count() - last > Limit && !m_froze) {
                    m_froze = true;
                    disk.answer();
                }
            }
        })
    {
    }
    ~FreezeWatch()
    {
        m_done = true;
        m_thread.join();
    }
    FreezeWatch(const FreezeWatch&) = delete;
    FreezeWatch& operator=(const FreezeWatch&) = delete;

    // Called by the window's thread between its steps.
    void beat() { m_beat = std::chrono::steady_clock::now().time_since_epoch().count(); }
    bool froze() const { return m_froze; }

private:
    // A step that waits longer than this for the disk froze the window.
    static constexpr std::chrono::steady_clock::rep Limit
        = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(5)).count();
    std::atomic<std::chrono::steady_clock::rep> m_beat {
        std::chrono::steady_clock::now().time_since_epoch().count()
    };
    std::atomic<bool> m_froze { false };
    std::atomic<bool> m_done { false };
    std::thread m_thread;
};
