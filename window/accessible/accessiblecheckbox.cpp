#include "accessiblecheckbox.h"

#include <QCheckBox>
#include <QKeySequence>

AccessibleCheckBox::AccessibleCheckBox(QCheckBox* box)
    : QAccessibleWidget(box, QAccessible::CheckBox)
{
}

QCheckBox* AccessibleCheckBox::box() const
{
    return static_cast<QCheckBox*>(widget());
}

QAccessible::State AccessibleCheckBox::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = box()->checkState() == Qt::Checked;
    state.checkStateMixed = box()->checkState() == Qt::PartiallyChecked;
    state.pressed = box()->isDown();
    return state;
}

// Named by its accessible name, else by its own text, else by the label
// whose buddy it is.
QString AccessibleCheckBox::text(QAccessible::Text type) const
{
    if (type == QAccessible::Name && box()->accessibleName().isEmpty() && !box()->text().isEmpty())
        return QString(box()->text()).remove(u'&');
    return QAccessibleWidget::text(type);
}

QStringList AccessibleCheckBox::actionNames() const
{
    QStringList names;
    if (box()->isEnabled())
        names << toggleAction();
    return names + QAccessibleWidget::actionNames();
}

// A click as the mouse gives it, shown pressed for a moment; it runs after
// the assistive technology's request has been answered, so that the side
// bar's slide does not hold the answer back.
void AccessibleCheckBox::doAction(const QString& actionName)
{
    if (actionName != toggleAction() && actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    if (box()->isEnabled())
        box()->animateClick();
}

QStringList AccessibleCheckBox::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == toggleAction())
        return { QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText) };
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
