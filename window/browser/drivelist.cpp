#include "drivelist.h"

#include "dirscan.h"
#include "displayname.h"
#include "volumes.h"

#include "disk/disklane.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <utility>

#include <sys/stat.h>
#include <sys/statfs.h>

namespace {
bool isDirectory(const QByteArray& path)
{
    struct stat st { };
    return stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether a volume is there and ready: the same test as QStorageInfo's
// (statfs answers), and its mount point a folder.
bool isReadyVolume(const QByteArray& mountPoint)
{
    struct statfs st { };
    return statfs(mountPoint.constData(), &st) == 0 && isDirectory(mountPoint);
}

QByteArray homeFolder()
{
    return cleanAbsolutePath(QFile::encodeName(QDir::homePath()));
}
} // namespace

Volumes* Volumes::instance()
{
    // One for the program: a volume that does not answer holds one thread,
    // however many times the lists ask. It goes with the application.
    static QPointer<Volumes> volumes;
    if (!volumes)
        volumes = new Volumes(QCoreApplication::instance());
    return volumes;
}

void Volumes::ask(const QByteArray& path, const QByteArray& device, bool labels)
{
    Probe& probe = m_probes[path];
    if (!probe.lane)
        probe.lane = new DiskLane(this);
    if (probe.lane->isBusy())
        return;
    struct Answer {
        bool ready = false;
        QString label;
    };
    probe.answered = false;
    probe.late = false;
    probe.lane->post<Answer>(
        [path, device, labels] {
            Answer answer;
            answer.ready = isReadyVolume(path);
            if (answer.ready && labels)
                answer.label = labelOf(device, volumeLabels());
            return answer;
        },
        [this, path](Answer& answer) {
            Probe& probe = m_probes[path];
            probe.answered = true;
            probe.ready = answer.ready;
            probe.label = answer.label;
            if (std::exchange(probe.late, false))
                emit answered();
        });
}

DriveEntries Volumes::read(int milliseconds)
{
    const QByteArray table = mountTable();
    const QSet<QByteArray> subtrees = subtreeMountPoints(table);
    // The mount on top decides what a mount point is.
    QList<MountEntry> mounts;
    for (const MountEntry& mount : mountEntries(table)) {
        mounts.removeIf([&](const MountEntry& m) { return m.mountPoint == mount.mountPoint; });
        mounts.append(mount);
    }
    mounts.removeIf([&](const MountEntry& m) {
        return !isUserVolume(m.fileSystemType, m.mountPoint)
            || (m.mountPoint != "/"
                && subtrees.contains(m.mountPoint)); // one folder (or file) shown again elsewhere
    });
    const QByteArray home = homeFolder();
    for (const MountEntry& mount : std::as_const(mounts))
        ask(mount.mountPoint, mount.device, true);
    ask(home, {}, false);

    QElapsedTimer waited;
    waited.start();
    QList<DiskLane*> lanes;
    for (const Probe& probe : std::as_const(m_probes)) {
        if (!probe.late)
            lanes.append(probe.lane);
    }
    for (DiskLane* lane : std::as_const(lanes)) {
        const int left = milliseconds - static_cast<int>(waited.elapsed());
        if (left <= 0)
            break;
        if (lane->isBusy())
            lane->wait(left);
    }

    // Whether a volume can be listed: it answered ready, or it has not
    // answered yet (listed without its label until it does).
    const auto listed = [this](const QByteArray& path, QString* label) {
        Probe& probe = m_probes[path];
        if (probe.lane->isBusy()) {
            probe.late = true;
            return true;
        }
        if (label)
            *label = probe.label;
        return probe.ready;
    };
    struct Volume {
        QByteArray mountPoint;
        QString label;
    };
    QList<Volume> volumes;
    bool hasRoot = false;
    for (const MountEntry& mount : std::as_const(mounts)) {
        QString label;
        if (!listed(mount.mountPoint, &label))
            continue;
        // Only a label the volume has: no name is made up for one without.
        volumes.append({ mount.mountPoint, label });
        hasRoot = hasRoot || mount.mountPoint == "/";
    }
    if (!hasRoot)
        volumes.append({ QByteArrayLiteral("/"), QString() });
    std::sort(volumes.begin(), volumes.end(),
        [](const Volume& a, const Volume& b) { return a.mountPoint < b.mountPoint; });

    DriveEntries drives;
    for (const Volume& volume : volumes) {
        const QString shown = shownName(volume.mountPoint);
        const QString text
            = volume.label.isEmpty() ? shown : shown + QStringLiteral("  [") + withVisibleControls(volume.label) + u']';
        drives.entries.append({ text, volume.mountPoint });
        drives.mountPoints.append(volume.mountPoint);
    }
    // The user's own folder, a place to start from as a drive is; a pick of
    // it goes to that folder itself.
    if (!drives.mountPoints.contains(home) && listed(home, nullptr))
        drives.entries.append({ shownName(home) + QStringLiteral("  (home)"), home });
    return drives;
}

DriveEntries readDriveEntries()
{
    return Volumes::instance()->read(Volumes::Wait);
}

DriveList::DriveList(QWidget* parent)
    : DriveList(readDriveEntries(), parent)
{
}

DriveList::DriveList(const DriveEntries& drives, QWidget* parent)
    : QComboBox(parent)
    , m_lane(new DiskLane(this))
{
    connect(Volumes::instance(), &Volumes::answered, this, &DriveList::refreshDrives);
    connect(this, &QComboBox::activated, this,
        [this](int index) { emit driveChanged(itemData(index).toByteArray()); });
    showDrives(drives);
    setDriveOf(workingDirectory());
}

QByteArray DriveList::Drive() const
{
    const QByteArray drive = currentData().toByteArray();
    return drive.isEmpty() ? QByteArrayLiteral("/") : drive;
}

void DriveList::setDriveOf(const QByteArray& path)
{
    // setCurrentIndex does not emit activated, so driveChanged stays silent.
    setCurrentIndex(findData(mountPointOf(m_mountPoints, cleanAbsolutePath(path))));
}

QByteArray DriveList::currentDirectoryOf(const QByteArray& drive) const
{
    // A remembered directory that has gone since gives way to what is left of it.
    const QByteArray remembered = m_directories.value(drive, drive);
    QByteArray found = remembered;
    m_lane->abandon(); // a look still stuck on a drive before holds up nothing
    m_lane->post<QByteArray>(
        [drive, remembered] {
            QByteArray directory = remembered;
            while (directory != drive && directory != "/" && !isDirectory(directory))
                directory = parentPath(directory);
            return directory;
        },
        [&found](QByteArray& directory) { found = directory; });
    m_lane->wait();
    m_lane->abandon(); // found is not to be written after this returns
    return found;
}

void DriveList::rememberDirectory(const QByteArray& path)
{
    const QByteArray directory = cleanAbsolutePath(path);
    m_directories.insert(mountPointOf(m_mountPoints, directory), directory);
}

void DriveList::refreshDrives()
{
    showDrives(readDriveEntries());
}

void DriveList::showDrives(const DriveEntries& drives)
{
    const QByteArray chosen = Drive();
    clear();
    for (const auto& [text, path] : drives.entries)
        addItem(text, path);
    m_mountPoints = drives.mountPoints;

    int index = findData(chosen);
    if (index < 0)
        index = findData(mountPointOf(m_mountPoints, chosen));
    setCurrentIndex(index);
}

void DriveList::showPopup()
{
    // Media come and go: pick from what is mounted now.
    refreshDrives();
    QComboBox::showPopup();
}
