#include "folderwatch.h"

#include "dirscan.h"

#include <QSet>
#include <QSocketNotifier>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Only events of the folder itself: asking for events of its entries (IN_ATTRIB,
// IN_CLOSE_WRITE, IN_MODIFY) makes the kernel mark every cached entry of the
// folder when the watch is added, which is slow in a big folder; a file's
// contents or mode do not change what the lists show.
constexpr uint32_t FolderEvents
    = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Above a gone folder only what can bring it back, or take the watched folder away, counts.
constexpr uint32_t AncestorEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t AboveEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The folder's own removal shows as the removal of its name in its parent:
// the kernel reports IN_DELETE_SELF only once nothing holds the folder any
// more, and a process whose working directory it is (this one, started
// there) still holds it.
constexpr uint32_t ParentEvents = AboveEvents | IN_DELETE | IN_MOVED_FROM;
// More changed names than this at once (a copy of a whole folder) are cheaper
// for a list to take in by listing the folder again than row by row.
constexpr qsizetype MendLimit = 2000;
constexpr uint32_t SelfGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

bool isDirectory(const QByteArray& path, struct stat& st)
{
    return stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

FolderWatch::FolderWatch(QObject* parent)
    : QObject(parent)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &FolderWatch::readEvents);
    }
    // The mount table reports a change as an exceptional condition on its file.
    m_mountsFd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (m_mountsFd >= 0) {
        m_mountsNotifier = new QSocketNotifier(m_mountsFd, QSocketNotifier::Exception, this);
        connect(m_mountsNotifier, &QSocketNotifier::activated, this, &FolderWatch::readMounts);
        readMounts();
    }
}

FolderWatch::~FolderWatch()
{
    delete m_notifier;
    delete m_mountsNotifier;
    if (m_fd >= 0)
        close(m_fd);
    if (m_mountsFd >= 0)
        close(m_mountsFd);
}

void FolderWatch::watch(const QByteArray& folder)
{
    if (folder != m_folder) {
        removeWatches();
        m_folder = folder;
    }
    m_target = {}; // take it up from the disk, whatever was watched before
    follow();
}

void FolderWatch::removeWatches()
{
    if (m_fd < 0)
        return;
    if (m_targetWatch >= 0)
        inotify_rm_watch(m_fd, m_targetWatch);
    for (const int wd : std::as_const(m_aboveWatches))
        inotify_rm_watch(m_fd, wd);
    m_targetWatch = -1;
    m_aboveWatches.clear();
    m_parentWatch = -1;
    m_target = {};
    m_onFolder = false;
}

bool FolderWatch::follow()
{
    if (m_folder.isEmpty() || m_fd < 0)
        return false;
    const Identity before = m_target;
    const bool wasOnFolder = m_onFolder;
    // A folder can appear between finding the nearest one and watching it:
    // look again after each watch until what is watched is still the nearest.
    for (int attempt = 0; attempt < 64; ++attempt) {
        QByteArray nearest = m_folder;
        struct stat st { };
        while (!isDirectory(nearest, st) && nearest != "/")
            nearest = parentPath(nearest);
        const Identity found { nearest, st.st_dev, st.st_ino };
        if (found == m_target)
            break;

        const bool onFolder = nearest == m_folder;
        QList<int> above;
        int parentWatch = -1;
        const int wd = inotify_add_watch(m_fd, nearest.constData(), onFolder ? FolderEvents : AncestorEvents);
        for (QByteArray up = nearest; up != "/";) {
            up = parentPath(up);
            const bool parent = above.isEmpty() && parentWatch < 0;
            const int upWatch = inotify_add_watch(m_fd, up.constData(), parent ? ParentEvents : AboveEvents);
            if (upWatch >= 0 && upWatch != wd) {
                above.append(upWatch);
                if (parent)
                    parentWatch = upWatch;
            }
        }
        // Watches no longer needed go; one on the same folder came back from
        // inotify_add_watch with the same number and a new mask.
        QSet<int> kept(above.cbegin(), above.cend());
        kept.insert(wd);
        if (m_targetWatch >= 0 && !kept.contains(m_targetWatch))
            inotify_rm_watch(m_fd, m_targetWatch);
        for (const int old : std::as_const(m_aboveWatches)) {
            if (!kept.contains(old))
                inotify_rm_watch(m_fd, old);
        }
        m_targetWatch = wd;
        m_aboveWatches = above;
        m_parentWatch = parentWatch;
        m_nameInParent = nearest.mid(nearest.lastIndexOf('/') + 1);
        m_target = found;
        m_onFolder = onFolder && wd >= 0;
        if (wd < 0)
            break; // cannot be watched (no permission, out of watches): listed as it is, unfollowed
    }
    return m_target != before || m_onFolder != wasOnFolder;
}

void FolderWatch::readEvents()
{
    alignas(inotify_event) char buffer[64 * 1024];
    QList<QByteArray> names;
    bool lookAgain = false;
    bool missed = false;
    for (;;) {
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break; // EAGAIN: all read
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                missed = true;
                continue;
            }
            if (event->wd == m_targetWatch) {
                if (event->mask & SelfGone) {
                    lookAgain = true;
                } else if (!m_onFolder) {
                    lookAgain = true; // something appeared above the gone folder
                } else if (event->len > 0) {
                    const QByteArray name(event->name);
                    if (!name.startsWith('.'))
                        names.append(name);
                }
            } else if (event->wd == m_parentWatch && (event->mask & (IN_DELETE | IN_MOVED_FROM))) {
                if (event->len > 0 && QByteArray(event->name) == m_nameInParent)
                    lookAgain = true;
            } else if (m_aboveWatches.contains(event->wd) && (event->mask & SelfGone)) {
                lookAgain = true;
            }
        }
    }
    if (names.size() > MendLimit)
        missed = true;
    if (lookAgain || missed) {
        if (follow() || missed) {
            emit folderChanged();
            return;
        }
    }
    if (!names.isEmpty() && m_onFolder)
        emit namesChanged(names);
}

void FolderWatch::readMounts()
{
    // Reading the table to its end clears its change mark.
    char buffer[16 * 1024];
    lseek(m_mountsFd, 0, SEEK_SET);
    while (read(m_mountsFd, buffer, sizeof buffer) > 0) { }
    if (follow())
        emit folderChanged();
}
