#pragma once

#include <QByteArray>
#include <QListView>
#include <QPersistentModelIndex>
#include <QString>

class FileListModel;
class FolderWatch;

// The file list: the regular, non-hidden files of its directory whose names
// match its pattern (see matchesFilePattern), sorted without regard to case.
// Paths and names are the file system's bytes; each row shows its name's
// text (displayName) and keeps the bytes (FileListModel::NameRole). While
// no file is chosen, the first move up or down chooses the first file.
class FileList : public QListView {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    // The directory listed; empty until the first setPath.
    QByteArray Path() const;
    // Same rule as DirList::setPath: the current path again does nothing; a
    // directory that cannot be listed is refused and false returned.
    bool setPath(const QByteArray& path);

    QString Pattern() const;
    void setPattern(const QString& pattern); // lists again

    // Name of the selected file without directory; empty when none.
    QByteArray FileName() const;

    // Lists the directory again, keeping the selected file while it exists.
    // The list also follows the disk by itself: files added, removed or
    // renamed in the directory are mended row by row, and a directory that
    // goes away and comes back (or is mounted over) is listed again.
    void refresh();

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
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event) const override;

private:
    void relist();
    void mendNames(const QList<QByteArray>& names);

    FileListModel* m_model;
    FolderWatch* m_watch;
    QByteArray m_path;
    QString m_pattern;
    QPersistentModelIndex m_currentAtPress;
    bool m_pressedOnFile = false;
};
