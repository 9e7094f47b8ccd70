#pragma once

#include <QListWidget>
#include <QString>

// The directory list: the path from the root down to the current directory,
// then that directory's subdirectories. Opening an entry (double-click or
// Return) makes it the current directory.
class DirList : public QListWidget {
    Q_OBJECT
public:
    explicit DirList(QWidget* parent = nullptr);

    // Full path of the current directory; a root keeps its separator ("/"),
    // every other path has none at its end. Empty until the first setPath.
    QString Path() const;
    // Moves to path. Setting the current path again changes nothing and
    // emits nothing. A directory that cannot be listed (vanished, unreadable,
    // no medium) is refused: the list stays on its last good place and false
    // is returned.
    bool setPath(const QString& path);

signals:
    void pathChanged(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void openRow(QListWidgetItem* item);
    void showDirectory(const QString& path, const QStringList& subdirectories);
    void scrollToCurrent();

    QString m_path;
};
