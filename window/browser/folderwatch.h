#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <memory>

class DiskLane;
class QSocketNotifier;

// Follows one folder on the disk through inotify, on the thread of the
// lists. While the folder is there it reports the names of the entries that
// were made, removed, renamed or changed, so that a list can mend just those
// rows. While it is gone (removed, renamed away, or its volume unmounted) the
// nearest folder above it that exists is watched, and the folder is taken up
// again as soon as it is back. A volume mounted or unmounted over the folder
// counts as the folder coming back as another one.
//
// Finding the folder and adding the watches looks the path up on the disk,
// which can wait without end; that runs on the lane the watch is given, the
// one the list reads the folder on, so a reading posted after watch() runs
// after the watches are in place.
class FolderWatch : public QObject {
    Q_OBJECT
public:
    explicit FolderWatch(DiskLane* lane, QObject* parent = nullptr);
    ~FolderWatch() override;

    // Starts following folder (a clean absolute path), or takes it up again
    // from the disk as it is now. Call it before posting a reading of the
    // folder, so that no change made after the reading starts is missed. A
    // list moving to another folder abandons its lane first: nothing of the
    // folder before is reported after this.
    void watch(const QByteArray& folder);
    QByteArray folder() const { return m_folder; }
    // Whether the folder itself is watched, as far as the disk has answered;
    // false while it is gone.
    bool isFolderWatched() const { return m_seen.onFolder; }

signals:
    // Entries with these names may have come, gone or changed.
    void namesChanged(const QList<QByteArray>& names);
    // The folder is another one now (gone, back, remounted), or changes were
    // missed or came too many at once (a whole folder copied in): list it
    // again in full.
    void folderChanged();

public:
    // What the watches stand on, as the lane's last answer gave it.
    struct Watched {
        int targetWatch = -1;
        QList<int> aboveWatches; // the folders above the target, for their own removal or renaming
        int parentWatch = -1; // the folder right above the target, for the removal of its name
        QByteArray nameInParent;
        bool onFolder = false;
    };

private:
    struct Inotify;

    void readEvents();
    void readMounts();
    // Posts a look at the disk; folderChanged follows where it changed what
    // is watched, or where anything was missed meanwhile.
    void follow(bool fromScratch, bool missed);

    DiskLane* m_lane;
    std::shared_ptr<Inotify> m_inotify; // shared with the calls on the lane
    QSocketNotifier* m_notifier = nullptr;
    int m_mountsFd = -1;
    QSocketNotifier* m_mountsNotifier = nullptr;

    QByteArray m_folder;
    Watched m_seen;
    int m_followsPending = 0;
    bool m_missedWhileFollowing = false;
    bool m_movedWhileFollowing = false;
};
