#include "accessiblefactory.h"

#include "accessiblecheckbox.h"
#include "accessibleclickarea.h"
#include "accessiblecombobox.h"
#include "accessiblelinklabel.h"
#include "accessiblesonglist.h"
#include "accessiblespinner.h"
#include "widgets/clickarea.h"
#include "widgets/spinner.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

namespace {

QAccessibleInterface* accessibleInterfaceFor(const QString& className, QObject* object)
{
    if (className == QLatin1String(Spinner::staticMetaObject.className()))
        return new AccessibleSpinner(static_cast<Spinner*>(object));
    if (className == QLatin1String(ClickArea::staticMetaObject.className()))
        return new AccessibleClickArea(static_cast<ClickArea*>(object));
    if (className == QLatin1String(QCheckBox::staticMetaObject.className()))
        return new AccessibleCheckBox(static_cast<QCheckBox*>(object));
    // Only a drop-down list; an editable box, with its line edit, is Qt's.
    if (className == QLatin1String(QComboBox::staticMetaObject.className())) {
        auto* box = static_cast<QComboBox*>(object);
        return box->isEditable() ? nullptr : new AccessibleComboBox(box);
    }
    // A plain widget that is a window of its own (the main window) is a
    // window to a screen reader, which then tells when it is activated. Qt's
    // own interface gives it no role of a window.
    if (className == QLatin1String(QWidget::staticMetaObject.className())) {
        auto* widget = static_cast<QWidget*>(object);
        if (widget->windowType() == Qt::Window)
            return new QAccessibleWidget(widget, QAccessible::Window);
        return nullptr;
    }
    // Only a label with links; the others are Qt's.
    if (className == QLatin1String(QLabel::staticMetaObject.className())) {
        auto* label = static_cast<QLabel*>(object);
        return AccessibleLinkLabel::holdsLinks(label) ? new AccessibleLinkLabel(label) : nullptr;
    }
    if (className == QLatin1String(QPlainTextEdit::staticMetaObject.className()))
        return new AccessibleSongList(static_cast<QPlainTextEdit*>(object));
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
#if QT_CONFIG(accessibility)
    // Factories installed later are asked first, so this one comes before
    // the one QApplication installs for Qt's own widgets.
    QAccessible::installFactory(accessibleInterfaceFor);
#endif
}
