#include "accessiblefactory.h"

#include "accessiblecheckbox.h"
#include "accessibleclickarea.h"
#include "accessiblespinner.h"
#include "widgets/clickarea.h"
#include "widgets/spinner.h"

#include <QAccessible>
#include <QCheckBox>

namespace {

QAccessibleInterface* accessibleInterfaceFor(const QString& className, QObject* object)
{
    if (className == QLatin1String(Spinner::staticMetaObject.className()))
        return new AccessibleSpinner(static_cast<Spinner*>(object));
    if (className == QLatin1String(ClickArea::staticMetaObject.className()))
        return new AccessibleClickArea(static_cast<ClickArea*>(object));
    if (className == QLatin1String(QCheckBox::staticMetaObject.className()))
        return new AccessibleCheckBox(static_cast<QCheckBox*>(object));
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
