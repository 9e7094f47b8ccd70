#pragma once

#include <QAccessibleWidget>

class QCheckBox;

// A check box as assistive technologies hear it, with one difference from
// Qt's own: its Toggle action clicks the box, as the mouse and Space do,
// where Qt's only flips its state. The window's handlers listen to the click
// (a box that a handler clears is not clicked), so a toggle that sends no
// click would tick "Side Bar" without opening it, or leave both player boxes
// ticked.
class AccessibleCheckBox : public QAccessibleWidget {
public:
    explicit AccessibleCheckBox(QCheckBox* box);

    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QCheckBox* box() const;
};
