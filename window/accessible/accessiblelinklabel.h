#pragma once

#include <QAccessibleWidget>
#include <QList>
#include <QString>

class QLabel;

// A label whose rich text holds links (the About box's home page) as
// assistive technologies hear it: its text, as Qt's own interface reads it,
// and each link as a child of role Link, named by its text, whose Press
// action opens it as a click on it does.
class AccessibleLinkLabel : public QAccessibleWidget {
public:
    explicit AccessibleLinkLabel(QLabel* label);
    ~AccessibleLinkLabel() override;

    // Whether label shows rich text with a link in it.
    static bool holdsLinks(const QLabel* label);

    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    struct Link {
        QString text;
        QString address;
    };

private:
    QLabel* label() const;

    QList<Link> m_links;
    mutable QList<QAccessible::Id> m_linkIds; // made when first asked for
};
