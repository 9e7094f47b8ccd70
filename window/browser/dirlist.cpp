#include "dirlist.h"

#include "dirscan.h"

#include <QFile>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

namespace {
enum Role { PathRole = Qt::UserRole, LevelRole };

// The pictures of an open and a closed folder, from Qt's own resources: the
// style's standard icons look alike in some setups, and a theme lookup is slow.
QIcon folderIcon(bool open, const QStyle* style)
{
    QIcon icon;
    for (const int size : { 16, 32, 128 }) {
        const QString file = QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                 .arg(QLatin1String(open ? "diropen" : "dirclosed"))
                                 .arg(size);
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    if (icon.isNull())
        icon = style->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
    return icon;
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
} // namespace

DirList::DirList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new IndentDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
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

    const QIcon openIcon = folderIcon(true, style());
    const QIcon closedIcon = folderIcon(false, style());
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
