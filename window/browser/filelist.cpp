#include "filelist.h"

#include "dirscan.h"
#include "filelistmodel.h"
#include "filenamematch.h"
#include "folderwatch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <utility>

#include <sys/stat.h>

namespace {
// A change made close to a reading may leave the folder's modification time
// as it was: file systems that keep parts of a second take the time from the
// kernel's clock tick (at most 10 ms), the others keep whole seconds, two on FAT.
constexpr qint64 FineTimestampNs = 50'000'000;
constexpr qint64 CoarseTimestampNs = 2'000'000'000;

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Whether the directory may have changed since read was taken, before this
// list watched it.
bool mayHaveChangedSince(const DirectoryEntries& read)
{
    struct stat st { };
    if (stat(read.directory.constData(), &st) != 0)
        return true;
    const qint64 granularity = read.modified.tv_nsec != 0 ? FineTimestampNs : CoarseTimestampNs;
    return nanoseconds(st.st_mtim) != nanoseconds(read.modified)
        || nanoseconds(read.readAt) - nanoseconds(read.modified) < granularity;
}
} // namespace

FileList::FileList(QWidget* parent)
    : QListView(parent)
    , m_model(new FileListModel(this))
    , m_watch(new FolderWatch(this))
    , m_pattern(QStringLiteral("*"))
{
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);

    connect(m_watch, &FolderWatch::namesChanged, this, &FileList::mendNames);
    connect(m_watch, &FolderWatch::folderChanged, this, &FileList::relist);
}

QByteArray FileList::Path() const
{
    return m_path;
}

bool FileList::setPath(const QByteArray& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray target = cleanAbsolutePath(path);
    if (target == m_path)
        return true;
    // Watched before it is read, so that no change made while it is read is
    // missed; a reading made before (by the directory list) is checked by the
    // directory's modification time instead.
    m_watch->watch(target);
    std::optional<std::vector<ListedName>> names;
    bool checkLater = false;
    if (const DirectoryEntries* shared = SharedDirectoryRead::find(target)) {
        names = matchingFilesIn(*shared, m_pattern);
        checkLater = mayHaveChangedSince(*shared);
    } else {
        names = listMatchingFiles(target, m_pattern);
    }
    if (!names) {
        if (!m_path.isEmpty())
            m_watch->watch(m_path);
        return false;
    }
    m_path = target;
    m_model->setNames(std::move(*names));
    scrollToTop();
    if (checkLater)
        QMetaObject::invokeMethod(this, &FileList::relist, Qt::QueuedConnection);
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

QByteArray FileList::FileName() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QByteArray() : selected.first().data(FileListModel::NameRole).toByteArray();
}

void FileList::refresh()
{
    if (m_path.isEmpty())
        return;
    m_watch->watch(m_path);
    relist();
}

void FileList::relist()
{
    if (m_path.isEmpty())
        return;
    const QByteArray selected = FileName();
    const int scrolled = verticalScrollBar()->value();
    // A directory that can no longer be listed shows no files; the list stays
    // on it until it is given a new path, and shows it again when it is back.
    m_model->setNames(listMatchingFiles(m_path, m_pattern).value_or(std::vector<ListedName>()));
    if (!selected.isEmpty()) {
        if (const int row = m_model->rowOf(selected); row >= 0)
            setCurrentIndex(m_model->index(row));
    }
    verticalScrollBar()->setValue(scrolled);
}

void FileList::mendNames(const QList<QByteArray>& changed)
{
    QList<QByteArray> names = changed;
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());

    // The rows in sight stay in sight when rows come or go above them.
    const QPersistentModelIndex top = indexAt(QPoint(0, 0));
    const int topRow = top.row();
    for (const QByteArray& name : std::as_const(names)) {
        if (matchesFilePattern(name, m_pattern) && entryKind(m_path, name) == EntryKind::RegularFile) {
            m_model->insertName(name);
            continue;
        }
        // The view would hand the choice on to a neighbour of a removed
        // current row; a file that is gone leaves no choice, as after a new listing.
        if (const int row = m_model->rowOf(name); row >= 0 && row == currentIndex().row())
            selectionModel()->clear();
        m_model->removeName(name);
    }
    if (top.isValid() && top.row() != topRow)
        scrollTo(top, QAbstractItemView::PositionAtTop);
}

void FileList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit returnPressed();
        return;
    }
    const QByteArray chosen = FileName();
    // Nothing chosen yet: the frame of the current row is only where the
    // list starts, so the first move chooses the first file.
    const bool firstMove = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up
        || event->key() == Qt::Key_Home || event->key() == Qt::Key_PageUp;
    if (firstMove && event->modifiers() == Qt::NoModifier && chosen.isEmpty())
        selectionModel()->clearCurrentIndex();
    QListView::keyPressEvent(event);
    if (!FileName().isEmpty() && FileName() != chosen)
        emit fileSelected();
}

QItemSelectionModel::SelectionFlags FileList::selectionCommand(
    const QModelIndex& index, const QEvent* event) const
{
    // Control with a click or Space would take the choice back; a file stays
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
