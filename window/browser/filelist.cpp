#include "filelist.h"

#include "cutrowtooltip.h"
#include "dirscan.h"
#include "disk/disklane.h"
#include "filelistmodel.h"
#include "filenamematch.h"
#include "folderread.h"
#include "folderwatch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

FileList::FileList(QWidget* parent)
    : UniformListView(parent)
    , m_model(new FileListModel(this))
    , m_lane(new DiskLane(this))
    , m_watch(new FolderWatch(m_lane, this))
    , m_mendTimer(new QTimer(this))
    , m_pattern(QStringLiteral("*"))
{
    setModel(m_model);
    setItemDelegate(new CutRowToolTip(this)); // a long name shows whole as its tooltip
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);

    m_mendTimer->setSingleShot(true);
    m_sinceMend.start();
    connect(m_mendTimer, &QTimer::timeout, this, &FileList::postMend);
    connect(m_watch, &FolderWatch::namesChanged, this, &FileList::mendNames);
    connect(m_watch, &FolderWatch::folderChanged, this, &FileList::relist);
}

QByteArray FileList::Path() const
{
    return m_path;
}

bool FileList::setPath(const QByteArray& path, const std::shared_ptr<FolderRead>& reading)
{
    if (path.isEmpty())
        return false;
    const QByteArray target = cleanAbsolutePath(path);
    if (target == m_path)
        return true;
    // Whatever is still asked of the folder before is no longer wanted.
    m_lane->abandon();
    dropMends();
    // Watched before it is read, so that no change made while it is read is
    // missed; a reading made before (by the directory list) is checked by the
    // directory's modification time instead.
    m_watch->watch(target);
    const bool handedOn = reading && reading->directory() == target && reading->filePattern() == m_pattern;
    std::shared_ptr<FolderRead> read = handedOn ? reading : startFolderRead(m_lane, target, false, m_pattern);
    if (!handedOn)
        m_lane->wait();
    if (read->isDone() && !read->reading().listed) {
        m_lane->abandon();
        if (!m_path.isEmpty())
            m_watch->watch(m_path);
        return false;
    }
    m_path = target;
    showReading(read, handedOn);
    emit pathChanged(m_path);
    return true;
}

void FileList::showReading(const std::shared_ptr<FolderRead>& read, bool checkLater)
{
    if (!read->isDone()) {
        // The folder does not answer yet: no rows of the folder before are
        // left standing, and the rows come when it answers.
        m_reading = read;
        m_model->setNames({});
        viewport()->update();
        connect(read.get(), &FolderRead::finished, this, [this, sender = read.get(), checkLater] {
            if (!m_reading || sender != m_reading.get())
                return;
            const std::shared_ptr<FolderRead> read = std::exchange(m_reading, nullptr);
            viewport()->update();
            if (!read->reading().listed) {
                // Known only now: the folder cannot be listed. Back to the
                // last place that could, as a refusal would have left it.
                if (const QByteArray back = m_listedPath; !back.isEmpty() && back != m_path) {
                    m_path.clear();
                    setPath(back);
                }
                return;
            }
            showReading(read, checkLater);
        });
        return;
    }
    m_reading.reset();
    m_listedPath = m_path;
    m_model->setNames(read->takeFiles());
    scrollToTop();
    if (!checkLater)
        return;
    // A reading made before the watch was in place is made again where the
    // folder may have changed since.
    m_lane->post<std::optional<FolderReading>>(
        [directory = read->reading().directory, modified = read->reading().modified,
            readAt = read->reading().readAt, pattern = m_pattern]() -> std::optional<FolderReading> {
            FolderReading when; // the times of the reading, without its names
            when.directory = directory;
            when.modified = modified;
            when.readAt = readAt;
            if (!mayHaveChangedSince(when))
                return std::nullopt;
            return readFolder(directory, false, pattern);
        },
        [this, path = m_path, pattern = m_pattern](std::optional<FolderReading>& reading) {
            if (reading)
                takeListing(path, pattern, *reading);
        });
    m_lane->wait();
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
    m_lane->wait();
}

void FileList::relist()
{
    if (m_path.isEmpty())
        return;
    // A directory that can no longer be listed shows no files; the list stays
    // on it until it is given a new path, and shows it again when it is back.
    m_lane->post<FolderReading>(
        [path = m_path, pattern = m_pattern] { return readFolder(path, false, pattern); },
        [this, path = m_path, pattern = m_pattern](
            FolderReading& reading) { takeListing(path, pattern, reading); });
}

void FileList::takeListing(const QByteArray& path, const QString& pattern, FolderReading& reading)
{
    if (path != m_path || pattern != m_pattern)
        return;
    const QByteArray selected = FileName();
    const int scrolled = verticalScrollBar()->value();
    if (m_reading) {
        m_reading.reset(); // this reading stands for the one under way
        viewport()->update();
    }
    if (reading.listed)
        m_listedPath = m_path;
    m_model->setNames(std::move(reading.files));
    if (!selected.isEmpty()) {
        if (const int row = m_model->rowOf(selected); row >= 0)
            setCurrentIndex(m_model->index(row));
    }
    verticalScrollBar()->setValue(scrolled);
}

void FileList::mendNames(const QList<QByteArray>& changed)
{
    // Names that come quickly one after the other (an archive unpacked into
    // the folder) are mended together, a few times a second at most: the
    // view lays out its rows again after each mend.
    m_pendingNames.append(changed);
    if (m_mendTimer->isActive() || m_mendInFlight)
        return;
    m_mendTimer->start(int(std::max<qint64>(0, MendInterval - m_sinceMend.elapsed())));
}

void FileList::dropMends()
{
    m_mendTimer->stop();
    m_pendingNames.clear();
    m_mendInFlight = false;
}

void FileList::postMend()
{
    QList<QByteArray> names = std::exchange(m_pendingNames, {});
    if (names.isEmpty())
        return;
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    m_mendInFlight = true;
    // What each name is now is asked of the disk on the lane: a link into a
    // volume that does not answer holds up only the lane.
    m_lane->post<QList<QByteArray>>(
        [path = m_path, pattern = m_pattern, names] {
            QList<QByteArray> files;
            for (const QByteArray& name : names) {
                if (matchesFilePattern(name, pattern) && entryKind(path, name) == EntryKind::RegularFile)
                    files.append(name);
            }
            return files;
        },
        [this, path = m_path, pattern = m_pattern, names](QList<QByteArray>& files) {
            m_mendInFlight = false;
            m_sinceMend.start();
            if (!m_pendingNames.isEmpty())
                m_mendTimer->start(MendInterval);
            if (path != m_path || pattern != m_pattern || m_reading)
                return;
            QList<QByteArray> gone;
            for (const QByteArray& name : std::as_const(names)) {
                if (!std::binary_search(files.cbegin(), files.cend(), name))
                    gone.append(name);
            }
            // The view would hand the choice on to a neighbour of a removed
            // current row; a file that is gone leaves no choice, as after a new listing.
            if (const QModelIndex current = currentIndex(); current.isValid()
                && std::binary_search(gone.cbegin(), gone.cend(), current.data(FileListModel::NameRole).toByteArray()))
                selectionModel()->clear();
            // The rows in sight stay in sight when rows come or go above them.
            const QPersistentModelIndex top = indexAt(QPoint(0, 0));
            const int topRow = top.row();
            m_model->mend(files, gone);
            if (top.isValid() && top.row() != topRow)
                scrollTo(top, QAbstractItemView::PositionAtTop);
        });
}

void FileList::paintEvent(QPaintEvent* event)
{
    UniformListView::paintEvent(event);
    if (!m_reading)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop,
        QStringLiteral("Reading\u2026"));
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
    UniformListView::keyPressEvent(event);
    if (!FileName().isEmpty() && FileName() != chosen)
        emit fileSelected();
}

QItemSelectionModel::SelectionFlags FileList::selectionCommand(
    const QModelIndex& index, const QEvent* event) const
{
    // Control with a click or Space would take the choice back; a file stays
    // chosen until another one is.
    const QItemSelectionModel::SelectionFlags command = UniformListView::selectionCommand(index, event);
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
    UniformListView::mousePressEvent(event);
}

void FileList::mouseReleaseEvent(QMouseEvent* event)
{
    const bool pressedOnFile = std::exchange(m_pressedOnFile, false);
    UniformListView::mouseReleaseEvent(event);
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
    UniformListView::mouseDoubleClickEvent(event);
    m_pressedOnFile = false; // its first click chose the file already
    emit fileActivated();
}
