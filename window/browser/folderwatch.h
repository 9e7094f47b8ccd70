#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <sys/types.h>

class QSocketNotifier;

// Follows one folder on the disk through inotify, on the thread of the
// lists. While the folder is there it reports the names of the entries that
// were made, removed, renamed or changed, so that a list can mend just those
// rows. While it is gone (removed, renamed away, or its volume unmounted) the
// nearest folder above it that exists is watched, and the folder is taken up
// again as soon as it is back. A volume mounted or unmounted over the folder
// counts as the folder coming back as another one.
class FolderWatch : public QObject {
    Q_OBJECT
public:
    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    // Starts following folder (a clean absolute path), or takes it up again
    // from the disk as it is now. Call it before reading the folder, so that
    // no change made after the reading starts is missed.
    void watch(const QByteArray& folder);
    QByteArray folder() const { return m_folder; }
    // Whether the folder itself is watched; false while it is gone.
    bool isFolderWatched() const { return m_onFolder; }

signals:
    // Entries with these names may have come, gone or changed.
    void namesChanged(const QList<QByteArray>& names);
    // The folder is another one now (gone, back, remounted), or changes were
    // missed or came too many at once (a whole folder copied in): list it
    // again in full.
    void folderChanged();

private:
    struct Identity {
        QByteArray path;
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };

    void readEvents();
    void readMounts();
    // Watches the folder, or the nearest folder above it that exists, and
    // the folders above that; true when that changed what is watched.
    bool follow();
    void removeWatches();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    int m_mountsFd = -1;
    QSocketNotifier* m_mountsNotifier = nullptr;

    QByteArray m_folder;
    bool m_onFolder = false;
    Identity m_target; // what the main watch stands on: the folder, or the nearest folder above it
    int m_targetWatch = -1;
    QList<int> m_aboveWatches; // the folders above the target, for their own removal or renaming
    int m_parentWatch = -1; // the folder right above the target, for the removal of its name
    QByteArray m_nameInParent;
};
