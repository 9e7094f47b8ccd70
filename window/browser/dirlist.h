#pragma once

#include "uniformlistview.h"

#include <QByteArray>
#include <QIcon>

#include <memory>
#include <optional>
#include <vector>

class DirListModel;
class DiskLane;
class FolderRead;
class FolderWatch;
class NameList;

// The directory list: the path from the root down to the current directory,
// then that directory's subdirectories. Opening an entry (double-click or
// Return) makes it the current directory. Paths are the file system's bytes;
// each row shows its name's text (displayName) and keeps its path's bytes
// (PathRole). The subdirectories follow the disk while they are shown. The
// rows are a model over the folder's reading (see NameListModel), made into
// text only for the rows that are painted.
//
// The disk is read on a lane of the list's own, as the file list does (see
// FileList): a folder that does not answer in time shows its path and is
// marked as being read, and its subfolders come when it answers.
class DirList : public UniformListView {
    Q_OBJECT
public:
    enum Role { PathRole = Qt::UserRole, LevelRole, NameRole };

    explicit DirList(QWidget* parent = nullptr);

    // Loads the folder pictures that the first list shows, ahead of it (they
    // need no font, so a window can load them while its fonts load).
    static void loadFolderIcons();

    // Full path of the current directory; a root keeps its separator ("/"),
    // every other path has none at its end. Empty until the first setPath.
    QByteArray Path() const;
    // Moves to path. Setting the current path again changes nothing and
    // emits nothing. A directory that cannot be listed (vanished, unreadable,
    // no medium) is refused: the list stays on its last good place and false
    // is returned. The first path is never refused: where it cannot be
    // listed, the list shows the path down to it without subdirectories.
    // A folder that does not answer in time is moved to and shown as being
    // read; if it then turns out not to be listable, the list goes back.
    bool setPath(const QByteArray& path);

    // Where set, each reading of a folder also gathers the files that match
    // pattern, for the file list: reading() hands them on.
    void setFilePattern(const std::optional<QString>& pattern) { m_filePattern = pattern; }
    // The reading of the current directory, done or still on its way.
    std::shared_ptr<FolderRead> reading() const { return m_reading; }
    // Whether the current directory is being read and its subfolders have not come yet.
    bool isReading() const;

    // Lists the current directory's subdirectories again.
    void refresh();

    // The number of rows, and the current one (-1 for none).
    int count() const;
    int currentRow() const;
    void setCurrentRow(int row);

signals:
    void pathChanged(const QByteArray& path);
    // The user opened the current directory's own row: it was listed again,
    // and the path stays.
    void reopened();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void openRow(const QModelIndex& index);
    void showDirectory(const QByteArray& path, NameList subdirectories);
    void showSubdirectories(NameList subdirectories);
    void readingFinished(FolderRead* read);
    void relistSubdirectories();
    void mendNames(const QList<QByteArray>& names);
    void scrollToCurrent();

    DirListModel* m_model;
    DiskLane* m_lane;
    FolderWatch* m_watch;
    std::optional<QString> m_filePattern;
    std::shared_ptr<FolderRead> m_reading;
    QByteArray m_listedPath; // the last path whose reading came and could be listed
    QByteArray m_path;
};
