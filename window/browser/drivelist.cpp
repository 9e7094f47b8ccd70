#include "drivelist.h"

#include "dirscan.h"
#include "displayname.h"
#include "volumes.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <algorithm>

#include <sys/stat.h>

namespace {
bool isDirectory(const QByteArray& path)
{
    struct stat st { };
    return stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

DriveList::DriveList(QWidget* parent)
    : DriveList(readDriveEntries(), parent)
{
}

DriveList::DriveList(const DriveEntries& drives, QWidget* parent)
    : QComboBox(parent)
{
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
    QByteArray directory = m_directories.value(drive, drive);
    while (directory != drive && directory != "/" && !isDirectory(directory))
        directory = parentPath(directory);
    return directory;
}

void DriveList::rememberDirectory(const QByteArray& path)
{
    const QByteArray directory = cleanAbsolutePath(path);
    m_directories.insert(mountPointOf(m_mountPoints, directory), directory);
}

DriveEntries readDriveEntries()
{
    struct Volume {
        QByteArray mountPoint;
        QString label;
    };
    QList<Volume> volumes;
    bool hasRoot = false;
    const QSet<QByteArray> subtrees = subtreeMountPoints();
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        // The volume list gives mount points as text; a mount point whose
        // name is not UTF-8 does not come back to its bytes, and is left out.
        const QByteArray mountPoint = QFile::encodeName(storage.rootPath());
        if (!storage.isValid() || !storage.isReady() || !isUserVolume(storage.fileSystemType(), mountPoint)
            || !isDirectory(mountPoint))
            continue;
        if (std::any_of(volumes.cbegin(), volumes.cend(),
                [&](const Volume& v) { return v.mountPoint == mountPoint; }))
            continue; // mounted over again: one entry
        if (!storage.isRoot() && subtrees.contains(mountPoint))
            continue; // one folder (or file) of a volume shown again elsewhere
        // Only a label the volume has: no name is made up for one without.
        volumes.append({ mountPoint, storage.name() });
        hasRoot = hasRoot || storage.isRoot();
    }
    if (!hasRoot)
        volumes.append({ QByteArrayLiteral("/"), QString() });
    std::sort(volumes.begin(), volumes.end(),
        [](const Volume& a, const Volume& b) { return a.mountPoint < b.mountPoint; });

    DriveEntries drives;
    for (const Volume& volume : volumes) {
        const QString shown = shownName(volume.mountPoint);
        const QString text = volume.label.isEmpty()
            ? shown
            : shown + QStringLiteral("  [") + withVisibleControls(volume.label) + u']';
        drives.entries.append({ text, volume.mountPoint });
        drives.mountPoints.append(volume.mountPoint);
    }
    // The user's own folder, a place to start from as a drive is; a pick of
    // it goes to that folder itself.
    const QByteArray home = cleanAbsolutePath(QFile::encodeName(QDir::homePath()));
    if (!drives.mountPoints.contains(home) && isDirectory(home))
        drives.entries.append({ shownName(home) + QStringLiteral("  (home)"), home });
    return drives;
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
