#pragma once

// The one double-click of the widget tests.

#include <QPoint>
#include <QTest>
#include <QWidget>

// The events of a real double-click: press, release, double-click, release.
// QTest::mouseDClick on a widget sends only the third, which is no
// double-click a user can make.
inline void doubleClick(QWidget* widget, QPoint at)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}
