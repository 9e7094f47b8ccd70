#include "dirlist.h"

#include "dirscan.h"

#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {
enum Role { PathRole = Qt::UserRole, LevelRole };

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

    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon, nullptr, this);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon, nullptr, this);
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
