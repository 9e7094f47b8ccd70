#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <QString>

class QFileSystemWatcher;
class QStringListModel;
class QTimer;

// The file list: the regular, non-hidden files of its directory whose names
// match its pattern (see matchesFilePattern), sorted without regard to case.
class FileList : public QListView {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    // The directory listed; empty until the first setPath.
    QString Path() const;
    // same rule as DirList::setPath: the current path again does nothing; a
    // directory that cannot be listed is refused and false returned.
    bool setPath(const QString& path);

    QString Pattern() const;
    void setPattern(const QString& pattern); // lists again

    // Name of the selected file without directory; empty when none.
    QString FileName() const;

    // Lists the directory again, keeping the selected file while it exists.
    // Runs by itself, shortly after files are added, removed or renamed in the
    // directory listed.
    void refresh();

signals:
    void pathChanged(const QString& path);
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
    void watch(const QString& path);

    QStringListModel* m_model;
    QFileSystemWatcher* m_watcher;
    QTimer* m_refreshSoon;
    QString m_path;
    QString m_pattern;
    QPersistentModelIndex m_currentAtPress;
    bool m_pressedOnFile = false;
};
