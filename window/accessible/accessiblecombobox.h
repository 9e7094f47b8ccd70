#pragma once

#include <QAccessibleWidget>

class QComboBox;

// A drop-down list as assistive technologies hear it. Qt's own interface
// names a combo box by its current entry on Linux and leaves its label to a
// caption beside it; the filter and drive boxes have no caption, so this one
// takes the accessible name where one is set and gives the current entry as
// the value. The rest is as Qt's: the entries are the child list, and Press
// or ShowMenu opens it.
class AccessibleComboBox : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(QComboBox* box);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QComboBox* box() const;
};
