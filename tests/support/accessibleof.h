#pragma once

#include <QAccessible>
#include <QObject>

// The accessible interface of object; a test cannot go on without one.
inline QAccessibleInterface* accessibleOf(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("no accessible interface");
    return iface;
}
