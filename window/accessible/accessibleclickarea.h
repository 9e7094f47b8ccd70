#pragma once

#include <QAccessibleWidget>

class ClickArea;

// A click area as assistive technologies hear it: a push button whose Press
// action clicks it. Without a name of its own it is named by its tooltip.
class AccessibleClickArea : public QAccessibleWidget {
public:
    explicit AccessibleClickArea(ClickArea* area);

    QString text(QAccessible::Text type) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    ClickArea* area() const;
};
