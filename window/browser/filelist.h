#pragma once

#include <QByteArray>
#include <QListView>
#include <QPersistentModelIndex>
#include <QString>

#include <memory>

class DiskLane;
class FileListModel;
class FolderRead;
class FolderWatch;
struct FolderReading;

// The file list: the regular, non-hidden files of its directory whose names
// match its pattern (see matchesFilePattern), sorted without regard to case.
// Paths and names are the file system's bytes; each row shows its name's
// text (displayName) and keeps the bytes (FileListModel::NameRole). While
// no file is chosen, the first move up or down chooses the first file.
//
// The disk is read on a lane of the list's own. Each call waits a short
// while for it, so that on a disk that answers the rows are there when the
// call returns; a folder that does not answer in time shows as being read,
// and its rows come when it answers, unless the list has moved on.
class FileList : public QListView {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    // The directory listed; empty until the first setPath.
    QByteArray Path() const;
    // Same rule as DirList::setPath: the current path again does nothing; a
    // directory that cannot be listed is refused and false returned (or, if
    // that is known only later, the list goes back to where it was then).
    // reading, when it is a reading of path for the list's pattern (the
    // directory list's, handed on), stands for the list's own.
    bool setPath(const QByteArray& path, const std::shared_ptr<FolderRead>& reading = {});

    QString Pattern() const;
    void setPattern(const QString& pattern); // lists again

    // Name of the selected file without directory; empty when none.
    QByteArray FileName() const;

    // Lists the directory again, keeping the selected file while it exists.
    // The list also follows the disk by itself: files added, removed or
    // renamed in the directory are mended row by row, and a directory that
    // goes away and comes back (or is mounted over) is listed again.
    void refresh();

    // Whether the folder is being read and its rows have not come yet.
    bool isReading() const { return m_reading != nullptr; }

signals:
    void pathChanged(const QByteArray& path);
    // A click on a file (the selected one too) or a move of the selection with the keyboard.
    void fileSelected();
    // A double-click on a file.
    void fileActivated();
    // Return or the keypad's Enter went down while the list had the focus.
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event) const override;

private:
    void showReading(const std::shared_ptr<FolderRead>& reading, bool checkLater);
    void relist();
    // Shows a new listing of path with pattern, if the list still stands there.
    void takeListing(const QByteArray& path, const QString& pattern, FolderReading& reading);
    void mendNames(const QList<QByteArray>& names);

    FileListModel* m_model;
    DiskLane* m_lane;
    FolderWatch* m_watch;
    QByteArray m_path;
    QByteArray m_listedPath; // the last path whose reading came and could be listed
    QString m_pattern;
    std::shared_ptr<FolderRead> m_reading; // while the folder is being read
    QPersistentModelIndex m_currentAtPress;
    bool m_pressedOnFile = false;
};
