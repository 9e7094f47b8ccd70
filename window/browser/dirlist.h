#pragma once

#include <QByteArray>
#include <QIcon>
#include <QListWidget>

#include <vector>

class FolderWatch;
struct ListedName;

// The directory list: the path from the root down to the current directory,
// then that directory's subdirectories. Opening an entry (double-click or
// Return) makes it the current directory. Paths are the file system's bytes;
// each row shows its name's text (displayName) and keeps its path's bytes
// (PathRole). The subdirectories follow the disk while they are shown.
class DirList : public QListWidget {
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
    bool setPath(const QByteArray& path);

    // Lists the current directory's subdirectories again.
    void refresh();

signals:
    void pathChanged(const QByteArray& path);
    // The user opened the current directory's own row: it was listed again,
    // and the path stays.
    void reopened();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void openRow(QListWidgetItem* item);
    void showDirectory(const QByteArray& path, const std::vector<ListedName>& subdirectories);
    void showSubdirectories(const std::vector<ListedName>& subdirectories);
    void relistSubdirectories();
    void mendNames(const QList<QByteArray>& names);
    QListWidgetItem* addRow(int row, const QByteArray& text, const QByteArray& rowPath, int level);
    void scrollToCurrent();

    FolderWatch* m_watch;
    QIcon m_openIcon;
    QIcon m_closedIcon;
    QByteArray m_path;
    int m_firstSubdirectoryRow = 0;
};
