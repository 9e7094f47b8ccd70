// A click on a check box's caption as a click on the box.

#include "widgets/captionclick.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Sends mouse events to a label tied to a check box by a CaptionClick, and judges by the box's
// clicked signal and its state.
class TestCaptionClick : public QObject {
    Q_OBJECT

private slots:
    void captionClicksItsBox_data();
    void captionClicksItsBox();
    void captionOutlivesItsBox();
};

// The first row is the one that clicks; each other row changes a single condition and must give no
// click.
void TestCaptionClick::captionClicksItsBox_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("releasedInside");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("clicks");

    QTest::newRow("left click") << int(Qt::LeftButton) << true << true << 1;
    QTest::newRow("right click") << int(Qt::RightButton) << true << true << 0;
    QTest::newRow("released outside") << int(Qt::LeftButton) << false << true << 0;
    QTest::newRow("disabled box") << int(Qt::LeftButton) << true << false << 0;
}

void TestCaptionClick::captionClicksItsBox()
{
    // Names and types must match the columns, so the button travels as int and is cast back for
    // the mouse calls.
    QFETCH(int, button);
    QFETCH(bool, releasedInside);
    QFETCH(bool, enabled);
    QFETCH(int, clicks);

    QWidget window;
    auto* box = new QCheckBox(&window);
    auto* caption = new QLabel(QStringLiteral("Song Fade Out"), &window);
    caption->setGeometry(20, 0, 100, 20);
    new CaptionClick(caption, box);
    box->setEnabled(enabled);
    QSignalSpy clicked(box, &QCheckBox::clicked);

    // Points are in the caption's own coordinates: it is 100 wide, so x = 50 is inside and x = 150
    // outside.
    const QPoint inside(50, 10);
    QTest::mousePress(caption, Qt::MouseButton(button), {}, inside);
    QTest::mouseRelease(caption, Qt::MouseButton(button), {}, releasedInside ? inside : QPoint(150, 10));
    QCOMPARE(clicked.size(), clicks);
    // The box starts unchecked, so one click leaves it checked.
    QCOMPARE(box->isChecked(), clicks == 1);
}

void TestCaptionClick::captionOutlivesItsBox()
{
    QLabel caption(QStringLiteral("Side Bar"));
    caption.resize(100, 20);
    auto box = std::make_unique<QCheckBox>();
    new CaptionClick(&caption, box.get());
    // Deletes the box before the click; passing that click on through a stale pointer would touch
    // freed memory.
    box.reset();
    QTest::mouseClick(&caption, Qt::LeftButton, {}, QPoint(50, 10)); // no box: nothing happens
}

QTEST_MAIN(TestCaptionClick)
#include "test_captionclick.moc"
