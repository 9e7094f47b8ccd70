#include "filelist.h"

#include "dirscan.h"

#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QTimer>

#include <utility>

FileList::FileList(QWidget* parent)
    : QListView(parent)
    , m_model(new QStringListModel(this))
    , m_watcher(new QFileSystemWatcher(this))
    , m_refreshSoon(new QTimer(this))
    , m_pattern(QStringLiteral("*"))
{
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);

    // A burst of changes (a copy of many files) lists the directory once.
    m_refreshSoon->setSingleShot(true);
    m_refreshSoon->setInterval(100);
    connect(m_refreshSoon, &QTimer::timeout, this, &FileList::refresh);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_refreshSoon, qOverload<>(&QTimer::start));
}

void FileList::watch(const QString& path)
{
    if (const QStringList watched = m_watcher->directories(); !watched.isEmpty())
        m_watcher->removePaths(watched);
    m_watcher->addPath(path);
}

QString FileList::Path() const
{
    return m_path;
}

bool FileList::setPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString target = cleanAbsolutePath(path);
    if (target == m_path)
        return true;
    const auto names = listMatchingFiles(target, m_pattern);
    if (!names)
        return false;
    m_path = target;
    watch(m_path);
    m_model->setStringList(*names);
    scrollToTop();
    emit pathChanged(m_path);
    return true;
}

QString FileList::Pattern() const
{
    return m_pattern;
}

void FileList::setPattern(const QString& pattern)
{
    m_pattern = pattern;
    refresh();
}

QString FileList::FileName() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : selected.first().data().toString();
}

void FileList::refresh()
{
    const QString selected = FileName();
    const int scrolled = verticalScrollBar()->value();
    // A directory that can no longer be listed shows no files; the list stays
    // on it until it is given a new path.
    m_model->setStringList(listMatchingFiles(m_path, m_pattern).value_or(QStringList()));
    if (!selected.isEmpty()) {
        const int row = static_cast<int>(m_model->stringList().indexOf(selected));
        if (row >= 0)
            setCurrentIndex(m_model->index(row));
    }
    verticalScrollBar()->setValue(scrolled);
}

void FileList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit returnPressed();
        return;
    }
    const QString chosen = FileName();
    QListView::keyPressEvent(event);
    if (!FileName().isEmpty() && FileName() != chosen)
        emit fileSelected();
}

QItemSelectionModel::SelectionFlags FileList::selectionCommand(
    const QModelIndex& index, const QEvent* event) const
{
    // control with a click or Space would take the choice back; a file stays
    // chosen until another one is.
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return command;
}

void FileList::mousePressEvent(QMouseEvent* event)
{
    // Only the left button on a file chooses, so that the choice never changes
    // (nor goes) without fileSelected.
    m_pressedOnFile = event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid();
    if (!m_pressedOnFile) {
        event->accept();
        return;
    }
    m_currentAtPress = currentIndex();
    QListView::mousePressEvent(event);
}

void FileList::mouseReleaseEvent(QMouseEvent* event)
{
    const bool pressedOnFile = std::exchange(m_pressedOnFile, false);
    QListView::mouseReleaseEvent(event);
    if (!pressedOnFile || event->button() != Qt::LeftButton)
        return;
    // A click on a file, also on the one already chosen, or a press that
    // moved the choice before the button came up somewhere else.
    const QModelIndex current = currentIndex();
    if (current.isValid() && (indexAt(event->position().toPoint()) == current || current != m_currentAtPress))
        emit fileSelected();
}

void FileList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
    m_pressedOnFile = false; // its first click chose the file already
    emit fileActivated();
}
