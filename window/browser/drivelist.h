#pragma once

#include <QByteArray>
#include <QComboBox>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// The entries of a drive list as the mounted volumes give them: each shown
// text with the path it stands for, and which of the paths are mount points.
struct DriveEntries {
    QList<std::pair<QString, QByteArray>> entries;
    QList<QByteArray> mountPoints;
};

// Reads the mounted volumes for a drive list. It needs no widget, so that a
// window can read them ahead, while it waits for something else.
DriveEntries readDriveEntries();

// The drive list: the root "/" and the mount points of real, ready volumes
// (no pseudo or virtual file systems, no bind mounts of single folders), each
// shown with its label where it has one; last, the user's home folder.
// Paths are the file system's bytes, as the other lists keep them.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent = nullptr);
    // Starts with drives, read just before.
    explicit DriveList(const DriveEntries& drives, QWidget* parent = nullptr);

    // Mount point of the chosen drive, for example "/" or "/media/usb"; the
    // home folder where that entry is chosen.
    QByteArray Drive() const;
    // Chooses the drive that holds path, without emitting driveChanged.
    void setDriveOf(const QByteArray& path);
    // The directory the lists last stood on inside drive (its mount point
    // when none), which a pick of that drive returns to.
    QByteArray currentDirectoryOf(const QByteArray& drive) const;
    void rememberDirectory(const QByteArray& path);

    // Re-reads the mounted volumes, keeping the chosen drive where it is still there.
    void refreshDrives();
    // Re-reads the mounted volumes before the list opens.
    void showPopup() override;

signals:
    // The user picked a drive (not emitted by setDriveOf).
    void driveChanged(const QByteArray& drive);

private:
    void showDrives(const DriveEntries& drives);

    QList<QByteArray> m_mountPoints;
    QHash<QByteArray, QByteArray> m_directories; // mount point -> directory last stood on
};
