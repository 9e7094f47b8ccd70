#pragma once

#include <QAccessibleWidget>

class Spinner;

// A spinner as assistive technologies hear it: a spin button whose value is
// the count it stands for (Spinner::count(), the minutes or the seconds),
// with the range of the counts and actions that step it as its arrows do.
// The spinner itself sends the value-changed events.
class AccessibleSpinner : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleSpinner(Spinner* spinner);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;

    QVariant currentValue() const override;
    // A count outside the range is refused, as Spinner::setValue refuses it.
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    Spinner* spinner() const;
};
