#pragma once

#include <QComboBox>
#include <QHash>
#include <QString>
#include <QStringList>

// The drive list: the root "/" and the mount points of real, ready volumes
// (no pseudo or virtual file systems, no bind mounts of single folders), each
// shown with its label where it has one; last, the user's home folder.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent = nullptr);

    // Mount point of the chosen drive, for example "/" or "/media/usb"; the
    // home folder where that entry is chosen.
    QString Drive() const;
    // Chooses the drive that holds path, without emitting driveChanged.
    void setDriveOf(const QString& path);
    // The directory the lists last stood on inside drive (its mount point
    // when none), which a pick of that drive returns to.
    QString currentDirectoryOf(const QString& drive) const;
    void rememberDirectory(const QString& path);

    // Re-reads the mounted volumes, keeping the chosen drive where it is still there.
    void refreshDrives();
    // Re-reads the mounted volumes before the list opens.
    void showPopup() override;

signals:
    // The user picked a drive (not emitted by setDriveOf).
    void driveChanged(const QString& drive);

private:
    QStringList m_mountPoints;
    QHash<QString, QString> m_directories; // mount point -> directory last stood on
};
