#include "accessiblecombobox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeySequence>

AccessibleComboBox::AccessibleComboBox(QComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox)
{
}

QComboBox* AccessibleComboBox::box() const
{
    return static_cast<QComboBox*>(widget());
}

int AccessibleComboBox::childCount() const
{
    return box()->view() ? 1 : 0;
}

QAccessibleInterface* AccessibleComboBox::child(int index) const
{
    if (index != 0 || !box()->view())
        return nullptr;
    return QAccessible::queryAccessibleInterface(box()->view());
}

int AccessibleComboBox::indexOfChild(const QAccessibleInterface* child) const
{
    return child && box()->view() && child->object() == box()->view() ? 0 : -1;
}

QAccessibleInterface* AccessibleComboBox::childAt(int, int) const
{
    return nullptr;
}

// While the list is open its current entry has the focus.
QAccessibleInterface* AccessibleComboBox::focusChild() const
{
    if (QAbstractItemView* view = box()->view(); view && view->isVisible()) {
        if (QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view))
            return list->focusChild();
    }
    return QAccessibleWidget::focusChild();
}

QAccessible::State AccessibleComboBox::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    const bool open = box()->view() && box()->view()->isVisible();
    state.expanded = open;
    state.collapsed = !open;
    state.hasPopup = true;
    return state;
}

QString AccessibleComboBox::text(QAccessible::Text type) const
{
    switch (type) {
    case QAccessible::Name: {
        const QString name = QAccessibleWidget::text(type);
        return name.isEmpty() ? box()->currentText() : name;
    }
    case QAccessible::Value:
        return box()->currentText();
    default:
        return QAccessibleWidget::text(type);
    }
}

QStringList AccessibleComboBox::actionNames() const
{
    QStringList names;
    if (box()->isEnabled())
        names << showMenuAction() << pressAction();
    return names + QAccessibleWidget::actionNames();
}

// The list opens once the assistive technology's request has been answered.
void AccessibleComboBox::doAction(const QString& actionName)
{
    if (actionName != showMenuAction() && actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    if (!box()->isEnabled())
        return;
    QComboBox* combo = box();
    if (combo->view() && combo->view()->isVisible())
        QMetaObject::invokeMethod(combo, &QComboBox::hidePopup, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(combo, &QComboBox::showPopup, Qt::QueuedConnection);
}

QStringList AccessibleComboBox::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == showMenuAction() || actionName == pressAction())
        return { QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText) };
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
