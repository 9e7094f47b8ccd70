#include "dirlist.h"

#include "dirscan.h"
#include "disk/disklane.h"
#include "displayname.h"
#include "folderread.h"
#include "folderwatch.h"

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
        QSize size = fullSize(option, index);
        if (const int room = width(option); room > 0)
            size.setWidth(std::min(size.width(), room));
        return size;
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

DirList::DirList(QWidget* parent)
    : QListWidget(parent)
    , m_lane(new DiskLane(this))
    , m_watch(new FolderWatch(m_lane, this))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new IndentDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    connect(this, &QListWidget::itemDoubleClicked, this, &DirList::openRow);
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
            showSubdirectories(reading.subdirectories);
        });
}

void DirList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (QListWidgetItem* item = currentItem())
            openRow(item);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirList::openRow(QListWidgetItem* item)
{
    if (!item)
        return;
    const QByteArray target = item->data(PathRole).toByteArray();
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
        showSubdirectories(here->subdirectories);
        return;
    }
    for (QByteArray up = m_path; up != "/";) {
        up = parentPath(up);
        if (setPath(up))
            return;
    }
}

QListWidgetItem* DirList::addRow(int row, const QByteArray& text, const QByteArray& rowPath, int level)
{
    if (m_openIcon.isNull()) {
        std::tie(m_openIcon, m_closedIcon) = folderIcons(this);
    }
    auto* item
        = new QListWidgetItem(row < m_firstSubdirectoryRow ? m_openIcon : m_closedIcon, shownName(text));
    item->setData(PathRole, rowPath);
    item->setData(NameRole, text);
    item->setData(LevelRole, level);
    item->setData(Qt::AccessibleDescriptionRole, rowDescription(row, m_firstSubdirectoryRow, level));
    insertItem(row, item);
    return item;
}

void DirList::showDirectory(const QByteArray& path, const std::vector<ListedName>& subdirectories)
{
    m_path = path;
    clear();
    setAccessibleDescription(QStringLiteral("Current folder: ") + shownName(path));

    QList<QByteArray> parts;
    for (const QByteArray& part : path.split('/')) {
        if (!part.isEmpty())
            parts.append(part);
    }
    m_firstSubdirectoryRow = static_cast<int>(parts.size()) + 1;
    QListWidgetItem* current = addRow(0, QByteArrayLiteral("/"), QByteArrayLiteral("/"), 0);
    QByteArray ancestor = QByteArrayLiteral("/");
    int level = 0;
    for (const QByteArray& part : std::as_const(parts)) {
        ancestor = childPath(ancestor, part);
        current = addRow(level + 1, part, ancestor, level + 1);
        ++level;
    }
    showSubdirectories(subdirectories);
    setCurrentItem(current);
    scrollToCurrent();
}

// The current directory at the top, with as many of its subdirectories below
// it as fit; where they all fit, the list ends at the bottom and shows more
// of the path above.
void DirList::scrollToCurrent()
{
    if (QListWidgetItem* current = currentItem())
        scrollToItem(current, row(current) + 1 < count() ? PositionAtTop : EnsureVisible);
}

void DirList::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    scrollToCurrent(); // listed before it was shown, at another size
}

void DirList::showSubdirectories(const std::vector<ListedName>& subdirectories)
{
    while (count() > m_firstSubdirectoryRow)
        delete takeItem(count() - 1);
    const int level = m_firstSubdirectoryRow;
    int row = m_firstSubdirectoryRow;
    for (const ListedName& name : subdirectories)
        addRow(row++, name.name, childPath(m_path, name.name), level);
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
            const int level = m_firstSubdirectoryRow;
            for (const QByteArray& name : names) {
                const ListedName listed = listedName(name);
                // Binary search among the subdirectory rows, in the order they were listed.
                int low = m_firstSubdirectoryRow;
                int high = count();
                while (low < high) {
                    const int middle = (low + high) / 2;
                    if (listedBefore(listedName(item(middle)->data(NameRole).toByteArray()), listed))
                        low = middle + 1;
                    else
                        high = middle;
                }
                const bool listedNow = low < count() && item(low)->data(NameRole).toByteArray() == name;
                const bool isDirectory = directories.contains(name);
                if (isDirectory && !listedNow)
                    addRow(low, name, childPath(m_path, name), level);
                else if (!isDirectory && listedNow)
                    delete takeItem(low);
            }
        });
}

void DirList::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    if (!isReading() || m_firstSubdirectoryRow < 1 || count() < m_firstSubdirectoryRow)
        return;
    // Below the current directory, where its subfolders will be.
    const QRect current = visualItemRect(item(m_firstSubdirectoryRow - 1));
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(4, current.bottom() + 2, -4, -2),
        Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Reading\u2026"));
}
