/*
 * Reads a label's rich text into a list of links and offers each link to assistive technologies as
 * a child of the label's interface. Qt asks the label's interface for its children; the first
 * valid request creates an interface for every link and registers it, and from then on children
 * are found through the ids kept. A link answers from its own copy of text and address, and
 * reaches the label through a guarded pointer. The label's interface owns the registered links and
 * deletes them when it goes.
 */
#include "accessiblelinklabel.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

namespace {

// Lets Qt parse the markup, then walks the runs of equal format. A run counts as one link, so link
// text that changes format part way, such as a bold word, gives an entry for each run.
QList<AccessibleLinkLabel::Link> linksIn(const QString& richText)
{
    QTextDocument document;
    document.setHtml(richText);
    QList<AccessibleLinkLabel::Link> links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            // An anchor without an address is only a jump target, and would give a child that
            // opens nothing.
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                links.append({ fragment.fragment().text(), format.anchorHref() });
        }
    }
    return links;
}

// One link of a label: no widget of its own, so it lives as long as the
// label's interface, which registers and removes it.
class AccessibleLink : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleLink(QLabel* label, AccessibleLinkLabel::Link link)
        : m_label(label)
        , m_link(std::move(link))
    {
    }

    // The guarded pointer turns null when the label is destroyed, so the methods that use the
    // label test it first.
    bool isValid() const override { return m_label; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_label ? m_label->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_label); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text type) const override
    {
        switch (type) {
        case QAccessible::Name:
            return m_link.text;
        case QAccessible::Value:
            return m_link.address;
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!m_label || !m_label->isVisible())
            return {};
        // The whole label's rectangle in screen coordinates, not just the part the link's text
        // takes.
        return QRect(m_label->mapToGlobal(QPoint(0, 0)), m_label->size());
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!m_label || !m_label->isVisible())
            state.invisible = true;
        state.linked = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must come before the conversion to void*: the action base lies at another
        // address in the object than the first base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    // Opened as the label opens it when clicked, once the assistive
    // technology's request has been answered.
    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction() || !m_label)
            return;
        // The label is the context of the queued call, so the call is dropped if the label dies
        // first. The address is copied because this interface may be gone by then.
        QMetaObject::invokeMethod(
            m_label, [address = m_link.address] { QDesktopServices::openUrl(QUrl(address)); },
            Qt::QueuedConnection);
    }

private:
    QPointer<QLabel> m_label;
    AccessibleLinkLabel::Link m_link;
};

} // namespace

// The links are read once, here; the ids later stand in the same order as this list.
AccessibleLinkLabel::AccessibleLinkLabel(QLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText)
    , m_links(linksIn(label->text()))
{
}

AccessibleLinkLabel::~AccessibleLinkLabel()
{
    // Deleting by id also takes the interface out of Qt's registry, so no id is left pointing at a
    // dead link.
    for (const QAccessible::Id id : std::as_const(m_linkIds))
        QAccessible::deleteAccessibleInterface(id);
}

QLabel* AccessibleLinkLabel::label() const
{
    return static_cast<QLabel*>(widget());
}

bool AccessibleLinkLabel::holdsLinks(const QLabel* label)
{
    // Under AutoText the label itself decides by the same guess whether to treat its text as rich.
    // Text shown as plain is never parsed for links.
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    return rich && !linksIn(label->text()).isEmpty();
}

// The text as it shows, without its markup.
QString AccessibleLinkLabel::text(QAccessible::Text type) const
{
    // An accessible name set on the label wins over its text.
    if (type == QAccessible::Name && label()->accessibleName().isEmpty()) {
        QTextDocument document;
        document.setHtml(label()->text());
        return document.toPlainText();
    }
    return QAccessibleWidget::text(type);
}

int AccessibleLinkLabel::childCount() const
{
    return static_cast<int>(m_links.size());
}

QAccessibleInterface* AccessibleLinkLabel::child(int index) const
{
    if (index < 0 || index >= m_links.size())
        return nullptr;
    // Registers all links at once, so that position i in the ids is link i: asking for child 1 of
    // 2 first makes both 0 and 1. Later calls skip the loop.
    while (m_linkIds.size() < m_links.size()) {
        auto* link = new AccessibleLink(label(), m_links.at(m_linkIds.size()));
        m_linkIds.append(QAccessible::registerAccessibleInterface(link));
    }
    return QAccessible::accessibleInterface(m_linkIds.at(index));
}

int AccessibleLinkLabel::indexOfChild(const QAccessibleInterface* child) const
{
    // Until child() has made the links there are no ids, and the answer is -1.
    for (int i = 0; i < m_linkIds.size(); ++i) {
        if (QAccessible::accessibleInterface(m_linkIds.at(i)) == child)
            return i;
    }
    return -1;
}
