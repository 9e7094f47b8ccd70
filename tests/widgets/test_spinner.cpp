/*
 * Drives a Spinner by mouse, keys, wheel and direct calls, and checks its value, range, signals,
 * focus and drawing. Qt Test runs init() and cleanup() around each test and each data row, so
 * every case starts with a fresh spinner ranging from -60 to 0. The minimum is at the top, so a
 * step up lowers the number. Where signals are counted, the start value is set first and its own
 * signal kept out of the count, by creating the spy afterwards or clearing it.
 */
#include "widgets/spinner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <climits>
#include <memory>

class TestSpinner : public QObject {
    Q_OBJECT
public:
    enum Input {
        ClickUp,
        ClickDown,
        KeyUp,
        KeyDown,
        KeyPageUp,
        KeyPageDown,
        WheelUp,
        WheelDown,
        HalfNotchesUp
    };
    // Input is the type of a data column; this makes it known to the meta-object system.
    Q_ENUM(Input)

private slots:
    void init();
    void cleanup();

    void userSteps_data();
    void userSteps();
    void holdingRepeatsUntilReleaseOrEnd();
    void setValue_data();
    void setValue();
    void setRange_data();
    void setRange();
    void tabAndClickGiveFocus();
    void lookFollowsState();

private:
    QPoint upPoint() const { return { m_spinner->width() / 2, 3 }; }
    // Mirrors upPoint: with a height of 20 the rows run from 0 to 19, and y = 16 is 3 above the
    // last, as y = 3 is 3 below the first. Both points follow the current size, so they hold only
    // once init() has resized the spinner.
    QPoint downPoint() const { return { m_spinner->width() / 2, m_spinner->height() - 4 }; }
    void wheel(int angleDelta);

    std::unique_ptr<Spinner> m_spinner;
};

// Set up as the minutes spinner: the top end is -60, the bottom end 0.
void TestSpinner::init()
{
    m_spinner = std::make_unique<Spinner>();
    m_spinner->setRange(-60, 0);
    m_spinner->resize(m_spinner->sizeHint());
    m_spinner->show();
    // Mouse input and grabbing need a window on screen. If it never appears, the check fails here
    // and the test function is not run.
    QVERIFY(QTest::qWaitForWindowExposed(m_spinner.get()));
}

void TestSpinner::cleanup()
{
    m_spinner.reset();
}

// Sends one vertical wheel event over the upper arrow. Qt counts the angle in eighths of a degree,
// so 120 is one usual notch of 15 degrees; positive turns up. sendEvent returns after delivery, so
// the value can be read at once.
void TestSpinner::wheel(int angleDelta)
{
    const QPointF position(upPoint());
    QWheelEvent event(position, m_spinner->mapToGlobal(position), QPoint(), QPoint(0, angleDelta),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_spinner.get(), &event);
}

void TestSpinner::userSteps_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");

    QTest::newRow("click up") << ClickUp << -5 << -6;
    QTest::newRow("click down") << ClickDown << -5 << -4;
    QTest::newRow("click up onto the top end") << ClickUp << -59 << -60;
    QTest::newRow("click down onto the bottom end") << ClickDown << -1 << 0;
    // Where expected equals start, userSteps() also demands that no signal was sent.
    QTest::newRow("click up at the top end") << ClickUp << -60 << -60;
    QTest::newRow("click down at the bottom end") << ClickDown << 0 << 0;
    // Being at one end blocks only the way out of the range; the way back still works.
    QTest::newRow("click down at the top end") << ClickDown << -60 << -59;
    QTest::newRow("click up at the bottom end") << ClickUp << 0 << -1;
    QTest::newRow("key up") << KeyUp << -5 << -6;
    QTest::newRow("key down") << KeyDown << -5 << -4;
    QTest::newRow("page up") << KeyPageUp << -5 << -6;
    QTest::newRow("page down") << KeyPageDown << -5 << -4;
    QTest::newRow("key up at the top end") << KeyUp << -60 << -60;
    QTest::newRow("key down at the bottom end") << KeyDown << 0 << 0;
    QTest::newRow("wheel up") << WheelUp << -5 << -6;
    QTest::newRow("wheel down") << WheelDown << -5 << -4;
    QTest::newRow("wheel up at the top end") << WheelUp << -60 << -60;
    QTest::newRow("two half notches are one step") << HalfNotchesUp << -5 << -6;
}

// One click, key or wheel notch moves the value by exactly 1 and says so
// once; at the end of the range it does nothing at all.
void TestSpinner::userSteps()
{
    QFETCH(Input, input);
    QFETCH(int, start);
    QFETCH(int, expected);

    QVERIFY(m_spinner->setValue(start));
    // Created after the start value is set, so only the user's step is counted.
    QSignalSpy changes(m_spinner.get(), &Spinner::valueChanged);
    switch (input) {
    case ClickUp:
        QTest::mouseClick(m_spinner.get(), Qt::LeftButton, {}, upPoint());
        break;
    case ClickDown:
        QTest::mouseClick(m_spinner.get(), Qt::LeftButton, {}, downPoint());
        break;
    case KeyUp:
        QTest::keyClick(m_spinner.get(), Qt::Key_Up);
        break;
    case KeyDown:
        QTest::keyClick(m_spinner.get(), Qt::Key_Down);
        break;
    case KeyPageUp:
        QTest::keyClick(m_spinner.get(), Qt::Key_PageUp);
        break;
    case KeyPageDown:
        QTest::keyClick(m_spinner.get(), Qt::Key_PageDown);
        break;
    case WheelUp:
        wheel(120);
        break;
    case WheelDown:
        wheel(-120);
        break;
    case HalfNotchesUp:
        wheel(60);
        // Half a notch must not move the value yet, but must be remembered: 60 + 60 = 120 makes
        // the one step.
        QCOMPARE(m_spinner->value(), start);
        wheel(60);
        break;
    }

    QCOMPARE(m_spinner->value(), expected);
    if (expected == start) {
        QCOMPARE(changes.count(), 0);
    } else {
        QCOMPARE(changes.count(), 1);
        // The first argument of the first signal, which must carry the new value and not the old
        // one.
        QCOMPARE(changes.at(0).at(0).toInt(), expected);
    }
}

void TestSpinner::holdingRepeatsUntilReleaseOrEnd()
{
    QSignalSpy changes(m_spinner.get(), &Spinner::valueChanged);

    // Held to the end: it stops there, with one signal per step.
    QVERIFY(m_spinner->setValue(-3));
    // Setting the start value may itself have signalled.
    changes.clear();
    QTest::mousePress(m_spinner.get(), Qt::LeftButton, {}, downPoint());
    // Read before the event loop runs again, so the press itself must make the first step, without
    // waiting for the repeat.
    QCOMPARE(m_spinner->value(), -2);
    QTRY_COMPARE(m_spinner->value(), 0);
    // The button is still down here, so a repeat running on past the end would get time to show
    // itself.
    QTest::qWait(200);
    QTest::mouseRelease(m_spinner.get(), Qt::LeftButton, {}, downPoint());
    // One each for -2, -1 and 0.
    QCOMPARE(changes.count(), 3);

    // Released on the way: it stops at once.
    QVERIFY(m_spinner->setValue(-30));
    QTest::mousePress(m_spinner.get(), Qt::LeftButton, {}, upPoint());
    // The press gives -31, so reaching -33 takes at least two repeats. The test is <= because
    // further steps may pass before the value is looked at.
    QTRY_VERIFY(m_spinner->value() <= -33);
    QTest::mouseRelease(m_spinner.get(), Qt::LeftButton, {}, upPoint());
    const int released = m_spinner->value();
    // A repeat that outlived the release would move the value during this wait.
    QTest::qWait(200);
    QCOMPARE(m_spinner->value(), released);
}

void TestSpinner::setValue_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("expected");

    QTest::newRow("inside") << -20 << true << -20;
    QTest::newRow("top end") << -60 << true << -60;
    QTest::newRow("bottom end") << 0 << true << 0;
    // Accepted, yet no change, so setValue() expects true together with 0 signals.
    QTest::newRow("the same value") << -5 << true << -5;
    QTest::newRow("one above the top") << -61 << false << -5;
    QTest::newRow("one below the bottom") << 1 << false << -5;
    QTest::newRow("least int") << INT_MIN << false << -5;
    // The extreme values try a range check made by subtraction: INT_MAX - (-60) does not fit in an
    // int.
    QTest::newRow("greatest int") << INT_MAX << false << -5;
}

// A value outside the range is refused, not clamped: the spinner keeps its
// value and stays silent. Only a real change is signalled.
void TestSpinner::setValue()
{
    QFETCH(int, value);
    QFETCH(bool, accepted);
    QFETCH(int, expected);

    QVERIFY(m_spinner->setValue(-5));
    QSignalSpy changes(m_spinner.get(), &Spinner::valueChanged);
    QCOMPARE(m_spinner->setValue(value), accepted);
    QCOMPARE(m_spinner->value(), expected);
    // Every row starts at -5, so an expected -5 stands for both a refused value and the same value
    // again.
    QCOMPARE(changes.count(), expected == -5 ? 0 : 1);
}

void TestSpinner::setRange_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("expectedMinimum");
    QTest::addColumn<int>("expectedMaximum");
    QTest::addColumn<int>("expected");

    QTest::newRow("value stays inside") << -40 << 10 << -40 << 10 << -30;
    // Starting from -30, the value lies above the new top because it is the smaller number, and
    // moves to -20.
    QTest::newRow("value above the new top") << -20 << 0 << -20 << 0 << -20;
    QTest::newRow("value below the new bottom") << -60 << -40 << -60 << -40 << -40;
    // The maximum is raised to the minimum, which leaves a range of the single value 5, and the
    // value follows from -30 to 5.
    QTest::newRow("maximum below minimum") << 5 << -5 << 5 << 5 << 5;
}

// A range that leaves the value outside moves it to the nearer end and
// signals that change.
void TestSpinner::setRange()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, expectedMinimum);
    QFETCH(int, expectedMaximum);
    QFETCH(int, expected);

    QVERIFY(m_spinner->setValue(-30));
    QSignalSpy changes(m_spinner.get(), &Spinner::valueChanged);
    m_spinner->setRange(minimum, maximum);
    QCOMPARE(m_spinner->minimum(), expectedMinimum);
    QCOMPARE(m_spinner->maximum(), expectedMaximum);
    QCOMPARE(m_spinner->value(), expected);
    QCOMPARE(changes.count(), expected == -30 ? 0 : 1);
}

// Uses a window of its own, since Tab needs a neighbour to come from; the spinner from init()
// takes no part.
void TestSpinner::tabAndClickGiveFocus()
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* edit = new QLineEdit;
    auto* spinner = new Spinner;
    // The layout makes the window the parent of both widgets, which are deleted with it. Adding
    // the edit first puts it before the spinner in the Tab order.
    layout->addWidget(edit);
    layout->addWidget(spinner);
    window.show();
    // QApplication::focusWidget() reports a widget only while its window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), spinner);

    // Takes the focus off the spinner again, so that the click has to bring it back.
    edit->setFocus();
    QTest::mouseClick(spinner, Qt::LeftButton, {}, QPoint(spinner->width() / 2, 3));
    QCOMPARE(QApplication::focusWidget(), spinner);
}

// An arrow that cannot move is drawn differently (greyed), and so is a
// pressed one; the other arrow is left as it was.
void TestSpinner::lookFollowsState()
{
    const QRect upper(0, 0, m_spinner->width(), m_spinner->height() / 2);
    // Measured from the bottom with the upper half's height: at an odd height of 21 each part has
    // 10 rows and the middle one belongs to neither.
    const QRect lower(0, m_spinner->height() - upper.height(), m_spinner->width(), upper.height());
    // grab() draws the spinner afresh at the call, so no pending repaint has to be waited for.
    const auto part = [this](const QRect& area) { return m_spinner->grab().toImage().copy(area); };

    QVERIFY(m_spinner->setValue(-5));
    const QImage upNormal = part(upper);
    const QImage downNormal = part(lower);
    QCOMPARE(upNormal.size(), upper.size());

    QVERIFY(m_spinner->setValue(-60));
    QVERIFY(part(upper) != upNormal);
    QCOMPARE(part(lower), downNormal);

    QVERIFY(m_spinner->setValue(0));
    // Also shows that the upper arrow loses its grey once the value has left the top end.
    QCOMPARE(part(upper), upNormal);
    QVERIFY(part(lower) != downNormal);

    QVERIFY(m_spinner->setValue(-5));
    QTest::mousePress(m_spinner.get(), Qt::LeftButton, {}, upPoint());
    // Taken while the button is down. The press steps to -6, still clear of both ends, so greying
    // cannot explain the difference checked below.
    const QImage upPressed = part(upper);
    QTest::mouseRelease(m_spinner.get(), Qt::LeftButton, {}, upPoint());
    QVERIFY(part(upper) != upPressed);
}

QTEST_MAIN(TestSpinner)
#include "test_spinner.moc"
