#include "drivelist.h"

#include "dirscan.h"
#include "volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

DriveList::DriveList(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this,
        [this](int index) { emit driveChanged(itemData(index).toString()); });
    refreshDrives();
    setDriveOf(QDir::currentPath());
}

QString DriveList::Drive() const
{
    const QString drive = currentData().toString();
    return drive.isEmpty() ? QStringLiteral("/") : drive;
}

void DriveList::setDriveOf(const QString& path)
{
    // setCurrentIndex does not emit activated, so driveChanged stays silent.
    setCurrentIndex(findData(mountPointOf(m_mountPoints, cleanAbsolutePath(path))));
}

QString DriveList::currentDirectoryOf(const QString& drive) const
{
    // A remembered directory that has gone since gives way to what is left of it.
    QString directory = m_directories.value(drive, drive);
    while (directory != drive && directory != u'/' && !QFileInfo(directory).isDir())
        directory = cleanAbsolutePath(directory + QStringLiteral("/.."));
    return directory;
}

void DriveList::rememberDirectory(const QString& path)
{
    const QString directory = cleanAbsolutePath(path);
    m_directories.insert(mountPointOf(m_mountPoints, directory), directory);
}

void DriveList::refreshDrives()
{
    const QString chosen = Drive();

    struct Volume {
        QString mountPoint;
        QString label;
    };
    QList<Volume> volumes;
    bool hasRoot = false;
    const QSet<QString> subtrees = subtreeMountPoints();
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        const QString mountPoint = storage.rootPath();
        if (!storage.isValid() || !storage.isReady() || !isUserVolume(storage.fileSystemType(), mountPoint)
            || !QFileInfo(mountPoint).isDir())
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
        volumes.append({ QStringLiteral("/"), QString() });
    std::sort(volumes.begin(), volumes.end(),
        [](const Volume& a, const Volume& b) { return a.mountPoint < b.mountPoint; });

    clear();
    m_mountPoints.clear();
    for (const Volume& volume : volumes) {
        const QString text = volume.label.isEmpty()
            ? volume.mountPoint
            : volume.mountPoint + QStringLiteral("  [") + volume.label + u']';
        addItem(text, volume.mountPoint);
        m_mountPoints.append(volume.mountPoint);
    }
    // The user's own folder, a place to start from as a drive is; a pick of
    // it goes to that folder itself.
    const QString home = cleanAbsolutePath(QDir::homePath());
    if (!m_mountPoints.contains(home) && QFileInfo(home).isDir())
        addItem(home + QStringLiteral("  (home)"), home);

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
