#include "dirlist.h"

#include "dirscan.h"
#include "disk/disklane.h"
#include "displayname.h"
#include "folderread.h"
#include "folderwatch.h"
#include "namelistmodel.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

#include <optional>
#include <tuple>
#include <utility>

namespace {
constexpr int LevelRole = DirList::LevelRole;

// Whether the icon theme, or the folder of unthemed icons, holds a folder
// icon of its own. Only the places folders are looked at, where a theme keeps
// its folders; this is much quicker than the theme's own look-up, which reads
// the whole theme index first.
bool themeHasFolderIcon(const QString& theme)
{
    const auto holdsFolderIcon = [](const QString& dir) {
        for (QDirIterator files(dir, QDir::Files); files.hasNext();) {
            const QString name = files.nextFileInfo().fileName();
            if (name.startsWith(u"folder.") || name.startsWith(u"folder-open."))
                return true;
        }
        return false;
    };
    for (const QString& base : QIcon::themeSearchPaths()) {
        for (QDirIterator sizes(base + u'/' + theme, QDir::Dirs | QDir::NoDotAndDotDot); sizes.hasNext();) {
            if (holdsFolderIcon(sizes.next() + QStringLiteral("/places")))
                return true;
        }
    }
    for (const QString& base : QIcon::fallbackSearchPaths()) {
        if (holdsFolderIcon(base))
            return true;
    }
    return false;
}

// Qt's own styles, without an icon theme that has folders, show their
// built-in 16-pixel folder pictures (only those, also on dense screens): they
// are loaded directly, once, instead of through the theme look-up.
const std::optional<std::pair<QIcon, QIcon>>& builtInFolderIcons()
{
    static const std::optional<std::pair<QIcon, QIcon>> builtIn
        = []() -> std::optional<std::pair<QIcon, QIcon>> {
        const QString theme = QIcon::themeName();
        if (QGuiApplication::desktopSettingsAware() && !theme.isEmpty()
            && (theme != u"hicolor" || themeHasFolderIcon(theme)))
            return std::nullopt;
        const auto picture = [](const char* name) {
            QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-16.png")
                                    .arg(QLatin1String(name)),
                "png");
            reader.setAutoDetectImageFormat(false);
            QIcon icon;
            icon.addPixmap(QPixmap::fromImage(reader.read()));
            return icon;
        };
        return std::pair { picture("diropen"), picture("dirclosed") };
    }();
    return builtIn;
}

// The open and closed folder icons of the list's style.
std::pair<QIcon, QIcon> folderIcons(const QWidget* list)
{
    const std::optional<std::pair<QIcon, QIcon>>& builtIn = builtInFolderIcons();
    QStyle* style = list->style();
    const QString styleName = style->name();
    if (builtIn
        && (styleName.compare(u"fusion", Qt::CaseInsensitive) == 0
            || styleName.compare(u"windows", Qt::CaseInsensitive) == 0))
        return *builtIn;
    return { style->standardIcon(QStyle::SP_DirOpenIcon, nullptr, list),
        style->standardIcon(QStyle::SP_DirClosedIcon, nullptr, list) };
}

// Indents each row by its depth, so the list reads as a path down to the
// current directory with its subdirectories one step further in. A deep path
// takes smaller steps, so that the indent never eats more than a third of the
// width. A row is never wider than the list: a long name is cut with "..."
// and shows in full as its tooltip.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented(option);
        indented.rect.setLeft(indented.rect.left() + indent(option, index));
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Each row is drawn as wide as the list, whatever width it asks for:
        // the width only makes room to scroll sideways, which the list never
        // does. The list takes one row's size for all, measured once, so a
        // width measured at one size of the list must not stand at another.
        return { 1, fullSize(option, index).height() };
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        if (fullSize(option, index).width() > width(option))
            QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(),
                view->visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }

private:
    QSize fullSize(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(option, index), 0);
    }

    static int width(const QStyleOptionViewItem& option)
    {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        return view ? view->viewport()->width() : 0;
    }

    static int indent(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        const int level = index.data(LevelRole).toInt();
        const int deepest = index.model()->index(index.model()->rowCount() - 1, 0).data(LevelRole).toInt();
        int step = option.fontMetrics.height();
        if (const int room = width(option); room > 0 && deepest > 0)
            step = std::clamp(room / 3 / deepest, 2, step);
        return level * step;
    }
};

// What a screen reader tells after a row's name, which the indent shows to
// the eye: whether the row is a folder on the path to the current one, the
// current one or one of its subfolders, and its depth, counted from 1 at the
// root as tree levels are.
QString rowDescription(int row, int firstSubdirectoryRow, int level)
{
    const QString depth = QStringLiteral("level %1").arg(level + 1);
    if (row >= firstSubdirectoryRow)
        return QStringLiteral("Subfolder, ") + depth;
    if (row == firstSubdirectoryRow - 1)
        return QStringLiteral("Current folder, ") + depth;
    return QStringLiteral("Folder above, ") + depth;
}
} // namespace

// The rows of the directory list: the path from the root down to the current
// directory, then its subdirectories (the names below firstNameRow()).
class DirListModel : public NameListModel {
public:
    using NameListModel::NameListModel;

    bool hasIcons() const { return !m_icons.first.isNull(); }
    void setIcons(const std::pair<QIcon, QIcon>& icons) { m_icons = icons; }

    void setDirectory(const QByteArray& path, NameList subdirectories)
    {
        beginResetModel();
        m_path = path;
        m_ancestors = { QByteArrayLiteral("/") };
        m_parts = { QByteArrayLiteral("/") };
        for (const QByteArray& part : path.split('/')) {
            if (part.isEmpty())
                continue;
            m_ancestors.append(childPath(m_ancestors.constLast(), part));
            m_parts.append(part);
        }
        setNamesUnder(int(m_parts.size()), std::move(subdirectories));
        endResetModel();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const int row = index.row();
        const bool onPath = row < firstNameRow();
        switch (role) {
        case Qt::DisplayRole:
            return onPath ? shownName(m_parts[row]) : names().text(row - firstNameRow());
        case Qt::DecorationRole:
            return onPath ? m_icons.first : m_icons.second;
        case Qt::AccessibleDescriptionRole:
            return rowDescription(row, firstNameRow(), onPath ? row : firstNameRow());
        case DirList::PathRole:
            return onPath ? m_ancestors[row] : childPath(m_path, names().nameBytes(row - firstNameRow()));
        case DirList::LevelRole:
            return onPath ? row : firstNameRow();
        case DirList::NameRole:
            return onPath ? m_parts[row] : names().nameBytes(row - firstNameRow());
        default:
            return {};
        }
    }

private:
    QByteArray m_path;
    QList<QByteArray> m_parts; // "/", then each folder on the path
    QList<QByteArray> m_ancestors; // the path of each
    std::pair<QIcon, QIcon> m_icons; // open (on the path), closed (subfolders)
};

DirList::DirList(QWidget* parent)
    : UniformListView(parent)
    , m_model(new DirListModel(this))
    , m_lane(new DiskLane(this))
    , m_watch(new FolderWatch(m_lane, this))
{
    setModel(m_model);
    // Every row is one line with a 16-pixel picture: the rows need not be
    // measured one by one, and a row is as wide as the list anyway.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new IndentDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    connect(this, &QAbstractItemView::doubleClicked, this, &DirList::openRow);
    connect(m_watch, &FolderWatch::namesChanged, this, &DirList::mendNames);
    connect(m_watch, &FolderWatch::folderChanged, this, &DirList::relistSubdirectories);
}

void DirList::loadFolderIcons()
{
    builtInFolderIcons();
}

QByteArray DirList::Path() const
{
    return m_path;
}

bool DirList::setPath(const QByteArray& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray target = cleanAbsolutePath(path);
    if (target == m_path)
        return true;
    // Whatever is still asked of the folder before is no longer wanted.
    m_lane->abandon();
    m_watch->watch(target);
    const std::shared_ptr<FolderRead> read = startFolderRead(m_lane, target, true, m_filePattern);
    m_lane->wait();
    if (read->isDone() && !read->reading().listed) {
        m_lane->abandon();
        if (m_path.isEmpty()) {
            // No place to stay on (the start folder cannot be listed): the
            // list still shows the path down to it, so that every folder
            // above it can be opened.
            m_reading = read;
            showDirectory(target, {});
            emit pathChanged(m_path);
            return true;
        }
        m_watch->watch(m_path);
        return false;
    }
    m_reading = read;
    if (read->isDone()) {
        m_listedPath = target;
        showDirectory(target, read->takeSubdirectories());
    } else {
        showDirectory(target, {});
        connect(read.get(), &FolderRead::finished, this,
            [this, sender = read.get()] { readingFinished(sender); });
    }
    // The file list, told of the change, takes its files from this reading.
    emit pathChanged(m_path);
    return true;
}

bool DirList::isReading() const
{
    return m_reading && !m_reading->isDone();
}

void DirList::readingFinished(FolderRead* read)
{
    if (read != m_reading.get())
        return;
    viewport()->update();
    if (!read->reading().listed) {
        // Known only now: the folder cannot be listed. Back to the last
        // place that could, as a refusal would have left it.
        if (const QByteArray back = m_listedPath; !back.isEmpty() && back != m_path) {
            m_path.clear();
            setPath(back);
        }
        return;
    }
    m_listedPath = m_path;
    showSubdirectories(read->takeSubdirectories());
    scrollToCurrent();
}

void DirList::refresh()
{
    if (m_path.isEmpty())
        return;
    m_watch->watch(m_path);
    relistSubdirectories();
    m_lane->wait();
}

void DirList::relistSubdirectories()
{
    m_lane->post<FolderReading>([path = m_path] { return readFolder(path, true, std::nullopt); },
        [this, path = m_path](FolderReading& reading) {
            if (path != m_path)
                return;
            if (isReading()) {
                m_reading.reset(); // this reading stands for the one under way
                viewport()->update();
            }
            showSubdirectories(std::move(reading.subdirectories));
        });
}

void DirList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (const QModelIndex current = currentIndex(); current.isValid())
            openRow(current);
        event->accept();
        return;
    }
    UniformListView::keyPressEvent(event);
}

void DirList::openRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QByteArray target = index.data(PathRole).toByteArray();
    if (target == m_path) {
        // Opening where the list stands is no change of path: it lists the
        // directory again, as it is on the disk now.
        refresh();
        emit reopened();
        return;
    }
    if (setPath(target))
        return;
    // The directory went away since it was listed: show what is there now, or,
    // if the current directory went too, move up to what is left of it.
    std::optional<FolderReading> here;
    m_lane->post<FolderReading>([path = m_path] { return readFolder(path, true, std::nullopt); },
        [&here](FolderReading& reading) { here = std::move(reading); });
    m_lane->wait();
    if (!here) {
        // The disk does not answer: the list stays, and the watch tells when it does.
        m_lane->abandon();
        m_watch->watch(m_path);
        return;
    }
    if (here->listed) {
        showSubdirectories(std::move(here->subdirectories));
        return;
    }
    for (QByteArray up = m_path; up != "/";) {
        up = parentPath(up);
        if (setPath(up))
            return;
    }
}

void DirList::showDirectory(const QByteArray& path, NameList subdirectories)
{
    m_path = path;
    setAccessibleDescription(QStringLiteral("Current folder: ") + shownName(path));
    if (!m_model->hasIcons())
        m_model->setIcons(folderIcons(this));
    m_model->setDirectory(path, std::move(subdirectories));
    setCurrentIndex(m_model->index(m_model->firstNameRow() - 1));
    scrollToCurrent();
}

// The current directory at the top, with as many of its subdirectories below
// it as fit; where they all fit, the list ends at the bottom and shows more
// of the path above.
void DirList::scrollToCurrent()
{
    if (const QModelIndex current = currentIndex(); current.isValid())
        scrollTo(current, current.row() + 1 < count() ? PositionAtTop : EnsureVisible);
}

void DirList::resizeEvent(QResizeEvent* event)
{
    UniformListView::resizeEvent(event);
    scrollToCurrent(); // listed before it was shown, at another size
}

void DirList::showSubdirectories(NameList subdirectories)
{
    m_model->replaceNames(std::move(subdirectories));
}

int DirList::count() const
{
    return m_model->rowCount();
}

int DirList::currentRow() const
{
    return currentIndex().row();
}

void DirList::setCurrentRow(int row)
{
    setCurrentIndex(m_model->index(row));
}

void DirList::mendNames(const QList<QByteArray>& names)
{
    // What each name is now is asked of the disk on the lane: a link into a
    // volume that does not answer holds up only the lane.
    m_lane->post<QList<QByteArray>>(
        [path = m_path, names] {
            QList<QByteArray> directories;
            for (const QByteArray& name : names) {
                if (entryKind(path, name) == EntryKind::Directory)
                    directories.append(name);
            }
            return directories;
        },
        [this, path = m_path, names](QList<QByteArray>& directories) {
            if (path != m_path || isReading())
                return;
            QList<QByteArray> gone;
            for (const QByteArray& name : names) {
                if (!directories.contains(name))
                    gone.append(name);
            }
            m_model->mend(directories, gone);
        });
}

void DirList::paintEvent(QPaintEvent* event)
{
    UniformListView::paintEvent(event);
    const int first = m_model->firstNameRow();
    if (!isReading() || first < 1 || count() < first)
        return;
    // Below the current directory, where its subfolders will be.
    const QRect current = visualRect(m_model->index(first - 1));
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(4, current.bottom() + 2, -4, -2),
        Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Reading\u2026"));
}
