#include "accessibleclickarea.h"

#include "widgets/clickarea.h"

#include <QKeySequence>

AccessibleClickArea::AccessibleClickArea(ClickArea* area)
    : QAccessibleWidget(area, QAccessible::Button)
{
}

ClickArea* AccessibleClickArea::area() const
{
    return static_cast<ClickArea*>(widget());
}

QString AccessibleClickArea::text(QAccessible::Text type) const
{
    switch (type) {
    case QAccessible::Name: {
        const QString name = QAccessibleWidget::text(type);
        return name.isEmpty() ? area()->toolTip() : name;
    }
    case QAccessible::Description: {
        // The tooltip, the usual description, is not read twice.
        const QString description = QAccessibleWidget::text(type);
        return description == text(QAccessible::Name) ? QString() : description;
    }
    default:
        return QAccessibleWidget::text(type);
    }
}

QStringList AccessibleClickArea::actionNames() const
{
    QStringList names;
    if (area()->isEnabled())
        names << pressAction();
    return names + QAccessibleWidget::actionNames();
}

// The click runs once the assistive technology's request has been answered:
// what it opens may be a modal box, which would hold the answer back until
// the box is closed.
void AccessibleClickArea::doAction(const QString& actionName)
{
    if (actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    if (area()->isEnabled())
        QMetaObject::invokeMethod(area(), &ClickArea::click, Qt::QueuedConnection);
}

QStringList AccessibleClickArea::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == pressAction())
        return { QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText),
            QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText) };
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
