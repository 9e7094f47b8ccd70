#include "dirlist.h"

#include "dirscan.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include <optional>
#include <utility>

namespace {
enum Role { PathRole = Qt::UserRole, LevelRole };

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

// The open and closed folder icons of the list's style. Qt's own styles,
// without an icon theme that has folders, show their built-in 16-pixel
// pictures (only those, also on dense screens): they are loaded directly,
// once, instead of through the theme look-up.
std::pair<QIcon, QIcon> folderIcons(const QWidget* list)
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
// current directory with its subdirectories one step further in.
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
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(option, index), 0);
    }

private:
    static int indent(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        return index.data(LevelRole).toInt() * option.fontMetrics.height();
    }
};
} // namespace

DirList::DirList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new IndentDelegate(this));
    connect(this, &QListWidget::itemDoubleClicked, this, &DirList::openRow);
}

QString DirList::Path() const
{
    return m_path;
}

bool DirList::setPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString target = cleanAbsolutePath(path);
    if (target == m_path)
        return true;
    const auto subdirectories = listSubdirectories(target);
    if (!subdirectories)
        return false;
    showDirectory(target, *subdirectories);
    emit pathChanged(m_path);
    return true;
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
    if (!item || setPath(item->data(PathRole).toString()))
        return;
    // The directory went away since it was listed: show what is there now, or,
    // if the current directory went too, move up to what is left of it.
    if (const auto subdirectories = listSubdirectories(m_path)) {
        showDirectory(m_path, *subdirectories);
        return;
    }
    for (QString up = m_path; up != QStringLiteral("/");) {
        up = cleanAbsolutePath(up + QStringLiteral("/.."));
        if (setPath(up))
            return;
    }
}

void DirList::showDirectory(const QString& path, const QStringList& subdirectories)
{
    m_path = path;
    clear();

    const auto [openIcon, closedIcon] = folderIcons(this);
    auto addRow = [this](const QIcon& icon, const QString& text, const QString& rowPath, int level) {
        auto* item = new QListWidgetItem(icon, text, this);
        item->setData(PathRole, rowPath);
        item->setData(LevelRole, level);
        return item;
    };

    QListWidgetItem* current = addRow(openIcon, QStringLiteral("/"), QStringLiteral("/"), 0);
    int level = 0;
    QString ancestor = QStringLiteral("/");
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        ancestor = childPath(ancestor, part);
        current = addRow(openIcon, part, ancestor, ++level);
    }
    for (const QString& name : subdirectories)
        addRow(closedIcon, name, childPath(path, name), level + 1);

    setCurrentItem(current);
    scrollToItem(current);
}
