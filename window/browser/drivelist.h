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
// window can read them ahead, while it waits for something else. Each volume
// is asked on a lane of its own (see Volumes): one that does not answer
// within a short while is listed without its label.
DriveEntries readDriveEntries();

class DiskLane;

// The mounted volumes as the drive lists show them. Asking a volume whether
// it is ready (statfs) can wait without end on a volume that does not
// answer, so each is asked on a lane of its own, and a volume still being
// asked is not asked again: it is listed without its label until it
// answers, and then answered() tells the lists to read the volumes again.
class Volumes : public QObject {
    Q_OBJECT
public:
    static Volumes* instance();

    // How long a reading of the drives waits for the volumes (milliseconds).
    // A volume answers statfs from the kernel's own records, or at once from
    // a server that is there; one that misses this is shown a moment later,
    // with its label, when it answers.
    static constexpr int Wait = 15;

    // The drives now, waiting at most milliseconds for the volumes to answer.
    DriveEntries read(int milliseconds);

signals:
    // A volume that had not answered in time did.
    void answered();

private:
    using QObject::QObject;

    struct Probe {
        DiskLane* lane = nullptr;
        bool answered = false;
        bool late = false; // a reading gave up on it
        bool ready = false;
        QString label;
    };
    // Posts a question to the volume at path unless one is still under way.
    void ask(const QByteArray& path, const QByteArray& device, bool labels);

    QHash<QByteArray, Probe> m_probes;
};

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
    // when none), which a pick of that drive returns to. Where the disk
    // does not answer in time, the directory as remembered.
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

    DiskLane* m_lane; // for currentDirectoryOf's look at the disk
    QList<QByteArray> m_mountPoints;
    QHash<QByteArray, QByteArray> m_directories; // mount point -> directory last stood on
};
