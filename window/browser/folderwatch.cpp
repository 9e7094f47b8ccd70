#include "folderwatch.h"

#include "dirscan.h"
#include "disk/disklane.h"

#include <QPointer>

#include <QSet>
#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <utility>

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

// The inotify descriptor of one folder being followed and what it watches.
// Only calls on the lane touch it, one at a time; a call still stuck when the
// list has moved on holds the old one, and closing it drops its watches.
struct FolderWatch::Inotify {
    struct Identity {
        QByteArray path;
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };

    explicit Inotify(const QByteArray& folder)
        : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , folder(folder)
    {
    }
    ~Inotify()
    {
        if (fd >= 0)
            close(fd);
    }
    Inotify(const Inotify&) = delete;
    Inotify& operator=(const Inotify&) = delete;

    // Watches the folder, or the nearest folder above it that exists, and
    // the folders above that; true when that changed what is watched.
    bool follow();

    const int fd;
    const QByteArray folder;
    Identity target; // what the main watch stands on: the folder, or the nearest folder above it
    Watched watched;
};

bool FolderWatch::Inotify::follow()
{
    if (folder.isEmpty() || fd < 0)
        return false;
    const Identity before = target;
    const bool wasOnFolder = watched.onFolder;
    // A folder can appear between finding the nearest one and watching it:
    // look again after each watch until what is watched is still the nearest.
    for (int attempt = 0; attempt < 64; ++attempt) {
        QByteArray nearest = folder;
        struct stat st { };
        while (!isDirectory(nearest, st) && nearest != "/")
            nearest = parentPath(nearest);
        const Identity found { nearest, st.st_dev, st.st_ino };
        if (found == target)
            break;

        const bool onFolder = nearest == folder;
        QList<int> above;
        int parentWatch = -1;
        const int wd = inotify_add_watch(fd, nearest.constData(), onFolder ? FolderEvents : AncestorEvents);
        for (QByteArray up = nearest; up != "/";) {
            up = parentPath(up);
            const bool parent = above.isEmpty() && parentWatch < 0;
            const int upWatch = inotify_add_watch(fd, up.constData(), parent ? ParentEvents : AboveEvents);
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
        if (watched.targetWatch >= 0 && !kept.contains(watched.targetWatch))
            inotify_rm_watch(fd, watched.targetWatch);
        for (const int old : std::as_const(watched.aboveWatches)) {
            if (!kept.contains(old))
                inotify_rm_watch(fd, old);
        }
        watched.targetWatch = wd;
        watched.aboveWatches = above;
        watched.parentWatch = parentWatch;
        watched.nameInParent = nearest.mid(nearest.lastIndexOf('/') + 1);
        target = found;
        watched.onFolder = onFolder && wd >= 0;
        if (wd < 0)
            break; // cannot be watched (no permission, out of watches): listed as it is, unfollowed
    }
    return target != before || watched.onFolder != wasOnFolder;
}

FolderWatch::FolderWatch(DiskLane* lane, QObject* parent)
    : QObject(parent)
    , m_lane(lane)
{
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
    if (m_mountsFd >= 0)
        close(m_mountsFd);
}

void FolderWatch::watch(const QByteArray& folder)
{
    if (folder != m_folder || !m_inotify) {
        // A new descriptor for another folder: whatever a call about the
        // folder before still does, it does on the old one.
        delete m_notifier;
        m_notifier = nullptr;
        m_folder = folder;
        m_inotify = std::make_shared<Inotify>(folder);
        m_seen = {};
        m_followsPending = 0;
        m_missedWhileFollowing = false;
        m_movedWhileFollowing = false;
        if (m_inotify->fd >= 0) {
            m_notifier = new QSocketNotifier(m_inotify->fd, QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &FolderWatch::readEvents);
        }
    }
    follow(true, false);
}

void FolderWatch::follow(bool fromScratch, bool missed)
{
    if (!m_inotify || m_folder.isEmpty())
        return;
    // While the watches are being moved, their events wait in the kernel's
    // queue; they are read once the answer says what each watch stands on.
    ++m_followsPending;
    m_missedWhileFollowing = m_missedWhileFollowing || missed;
    if (m_notifier)
        m_notifier->setEnabled(false);
    struct Answer {
        Watched watched;
        bool changed = false;
    };
    m_lane->post<Answer>(
        [inotify = m_inotify, fromScratch] {
            if (fromScratch)
                inotify->target = {}; // take it up from the disk, whatever was watched before
            const bool changed = inotify->follow();
            return Answer { inotify->watched, changed };
        },
        [self = QPointer<FolderWatch>(this), inotify = std::weak_ptr<Inotify>(m_inotify), fromScratch](
            Answer& answer) {
            if (!self || inotify.lock() != self->m_inotify)
                return;
            self->m_seen = answer.watched;
            // A first look is followed by a reading anyway; a look again
            // that moved the watch, or missed events, lists again, also when
            // a later look (a mount elsewhere) found nothing more to move.
            self->m_movedWhileFollowing = self->m_movedWhileFollowing || (answer.changed && !fromScratch);
            if (--self->m_followsPending > 0)
                return;
            const bool missed = std::exchange(self->m_missedWhileFollowing, false);
            const bool moved = std::exchange(self->m_movedWhileFollowing, false);
            if (self->m_notifier)
                self->m_notifier->setEnabled(true);
            if (moved || missed)
                emit self->folderChanged();
            if (self)
                self->readEvents();
        });
}

void FolderWatch::readEvents()
{
    if (!m_inotify)
        return;
    alignas(inotify_event) char buffer[64 * 1024];
    QList<QByteArray> names;
    bool lookAgain = false;
    bool missed = false;
    for (;;) {
        const ssize_t got = read(m_inotify->fd, buffer, sizeof buffer);
        if (got <= 0)
            break; // EAGAIN: all read
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                missed = true;
                continue;
            }
            if (event->wd == m_seen.targetWatch) {
                if (event->mask & SelfGone) {
                    lookAgain = true;
                } else if (!m_seen.onFolder) {
                    lookAgain = true; // something appeared above the gone folder
                } else if (event->len > 0) {
                    const QByteArray name(event->name);
                    if (!name.startsWith('.'))
                        names.append(name);
                }
            } else if (event->wd == m_seen.parentWatch && (event->mask & (IN_DELETE | IN_MOVED_FROM))) {
                if (event->len > 0 && QByteArray(event->name) == m_seen.nameInParent)
                    lookAgain = true;
            } else if (m_seen.aboveWatches.contains(event->wd) && (event->mask & SelfGone)) {
                lookAgain = true;
            }
        }
    }
    if (names.size() > MendLimit)
        missed = true;
    if (!names.isEmpty() && m_seen.onFolder && !missed)
        emit namesChanged(names);
    if (lookAgain || missed)
        follow(false, missed);
}

void FolderWatch::readMounts()
{
    // Reading the table to its end clears its change mark.
    char buffer[16 * 1024];
    lseek(m_mountsFd, 0, SEEK_SET);
    while (read(m_mountsFd, buffer, sizeof buffer) > 0) { }
    follow(false, false);
}
