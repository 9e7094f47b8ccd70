/*
 * Presents a spinner as a spin box whose number is the count, while the spinner's own value runs
 * the other way: the count is the value negated. Every method that sets a value or reports a limit
 * turns the sign, so a change to one of them must keep the others in step. Changes are made
 * through Spinner::setValue(), and a disabled spinner takes none.
 */
#include "accessiblespinner.h"

#include "widgets/spinner.h"

#include <QKeySequence>

AccessibleSpinner::AccessibleSpinner(Spinner* spinner)
    : QAccessibleWidget(spinner, QAccessible::SpinBox)
{
}

Spinner* AccessibleSpinner::spinner() const
{
    return static_cast<Spinner*>(widget());
}

void* AccessibleSpinner::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleSpinner::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return QString::number(spinner()->count());
    return QAccessibleWidget::text(type);
}

QVariant AccessibleSpinner::currentValue() const
{
    return spinner()->count();
}

void AccessibleSpinner::setCurrentValue(const QVariant& value)
{
    bool isNumber = false;
    const double count = value.toDouble(&isNumber);
    if (!isNumber || !spinner()->isEnabled())
        return;
    // Whole counts only: 2.5 minutes is no count the arrows can show.
    const int whole = static_cast<int>(count);
    // A count of 5 is set as value -5. For 2.5 the cut number 2 differs from it, and nothing is
    // set.
    if (whole == count)
        spinner()->setValue(-whole);
}

QVariant AccessibleSpinner::maximumValue() const
{
    // Negating swaps the ends: values from -59 to 0 would give counts from 0 to 59, so the largest
    // count comes from the smallest value.
    return -spinner()->minimum();
}

QVariant AccessibleSpinner::minimumValue() const
{
    return -spinner()->maximum();
}

QVariant AccessibleSpinner::minimumStepSize() const
{
    return 1;
}

QStringList AccessibleSpinner::actionNames() const
{
    QStringList names;
    // Stepping is offered only while doAction() would carry it out.
    if (spinner()->isEnabled())
        names << increaseAction() << decreaseAction();
    return names + QAccessibleWidget::actionNames();
}

// The top arrow raises the count: one step of it, as one click does.
void AccessibleSpinner::doAction(const QString& actionName)
{
    if (!spinner()->isEnabled())
        return;
    // Value -5 is count 5; one less, -6, is count 6.
    if (actionName == increaseAction())
        spinner()->setValue(spinner()->value() - 1);
    else if (actionName == decreaseAction())
        spinner()->setValue(spinner()->value() + 1);
    else
        QAccessibleWidget::doAction(actionName);
}

QStringList AccessibleSpinner::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == increaseAction())
        return { QKeySequence(Qt::Key_Up).toString(QKeySequence::NativeText) };
    if (actionName == decreaseAction())
        return { QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText) };
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
