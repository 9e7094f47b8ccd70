// The spinner, the click area and the check box as a screen reader gets them
// through Qt's accessibility interfaces: role, name, state, value and
// actions. (Qt sends accessibility events only while a screen reader
// listens: the events are checked through the real bus, in e2e/.)

#include "accessible/accessiblefactory.h"
#include "widgets/clickarea.h"
#include "widgets/spinner.h"

#include "../support/accessibleof.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Drives a spinner, a click area and a check box through Qt's accessibility interfaces, by key and
// by mouse, then compares what the widget holds with what its interface reports. Qt Test runs
// initTestCase once, then init and cleanup around each test function and each of its data rows, so
// no row sees what another left behind. A function ending in _data fills the table that its
// namesake reads with QFETCH. Signal spies count how often a handler would run, which tells a
// single change from a repeated or a silent one.
class TestAccessibleControls : public QObject {
    Q_OBJECT
public:
    enum Change { KeyUp, KeyDown, ClickUp, ActionIncrease, ActionDecrease, SetCount, ProgramSetsValue };
    // Registers the enum with Qt's meta-object system, which also lets it serve as a column type
    // in a data table.
    Q_ENUM(Change)

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void spinnerIsASpinButtonOfCounts();
    void spinnerChangesAreHeard_data();
    void spinnerChangesAreHeard();
    void spinnerRefusesCountsOutsideItsRange_data();
    void spinnerRefusesCountsOutsideItsRange();
    void clickAreaIsAButton();
    void clickAreaIsClickedByKeyboard_data();
    void clickAreaIsClickedByKeyboard();
    void clickAreaIsReachedByTabNotByClick();
    void checkBoxActionsClickIt_data();
    void checkBoxActionsClickIt();
    void disabledControlsOfferNoAction();

private:
    // Owns the whole window. The four plain pointers below point to its children, so they are
    // valid only between init and the cleanup that follows it.
    std::unique_ptr<QWidget> m_window;
    QLineEdit* m_edit = nullptr;
    Spinner* m_spinner = nullptr;
    ClickArea* m_area = nullptr;
    QCheckBox* m_box = nullptr;
};

void TestAccessibleControls::initTestCase()
{
    // Runs before the first init, so the interfaces are installed before any of the widgets
    // exists.
    installAccessibleInterfaces();
}

// A small window with a line edit before each of the controls, as minutes
// are set up: -60 at the top, 0 at the bottom.
void TestAccessibleControls::init()
{
    m_window = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(m_window.get());
    m_edit = new QLineEdit;
    m_spinner = new Spinner;
    // The spinner keeps minutes as values from -60 to 0, while a screen reader gets the count
    // without the sign: value -2 reads as 2.
    m_spinner->setRange(-60, 0);
    m_spinner->setAccessibleName(QStringLiteral("Minutes"));
    m_area = new ClickArea;
    // The area gets a tooltip but no accessible name, because clickAreaIsAButton checks the name
    // it falls back on.
    m_area->setToolTip(QStringLiteral("About it"));
    m_area->setMinimumSize(40, 30);
    m_box = new QCheckBox;
    m_box->setAccessibleName(QStringLiteral("Fade"));
    // Adding a widget makes it a child of the window and puts it next in the tab order, on which
    // clickAreaIsReachedByTabNotByClick depends. The casts give the braced list a single element
    // type.
    for (QWidget* widget : { static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_spinner),
             static_cast<QWidget*>(m_area), static_cast<QWidget*>(m_box) })
        layout->addWidget(widget);
    m_window->show();
    // Keyboard focus needs an active window. If this check fails, Qt Test does not run the test
    // function that was to follow.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestAccessibleControls::cleanup()
{
    // Deletes the four controls along with the window; the next init sets their pointers anew.
    m_window.reset();
}

void TestAccessibleControls::spinnerIsASpinButtonOfCounts()
{
    QVERIFY(m_spinner->setValue(-2));
    QAccessibleInterface* iface = accessibleOf(m_spinner);
    QCOMPARE(iface->role(), QAccessible::SpinBox);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Minutes"));
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("2"));
    QVERIFY(iface->state().focusable);

    QAccessibleValueInterface* value = iface->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 2);
    // The range is mirrored along with the value: the spinner's upper end 0 becomes the minimum,
    // and its lower end -60 the maximum 60.
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 60);
    QCOMPARE(value->minimumStepSize().toInt(), 1);

    QAccessibleActionInterface* actions = iface->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::decreaseAction()));
}

void TestAccessibleControls::spinnerChangesAreHeard_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("expectedCount");
    // From 2 minutes.
    QTest::newRow("Up") << KeyUp << 3;
    QTest::newRow("Down") << KeyDown << 1;
    QTest::newRow("click on the top arrow") << ClickUp << 3;
    QTest::newRow("increase action") << ActionIncrease << 3;
    QTest::newRow("decrease action") << ActionDecrease << 1;
    QTest::newRow("value set by the screen reader") << SetCount << 45;
    QTest::newRow("value set by the program") << ProgramSetsValue << 7;
}

// Whoever changes the count, the value reads the new count (not the
// negative value the spinner keeps), and the window's handler runs once, as
// for a click.
void TestAccessibleControls::spinnerChangesAreHeard()
{
    QFETCH(Change, change);
    QFETCH(int, expectedCount);
    QVERIFY(m_spinner->setValue(-2));
    m_spinner->setFocus();
    // The spy starts only after the count is set to 2, since setValue signals too, as the
    // ProgramSetsValue row expects. Made earlier, it would count that change as well.
    QSignalSpy changes(m_spinner, &Spinner::valueChanged);
    QAccessibleInterface* iface = accessibleOf(m_spinner);

    switch (change) {
    case KeyUp:
        QTest::keyClick(m_spinner, Qt::Key_Up);
        break;
    case KeyDown:
        QTest::keyClick(m_spinner, Qt::Key_Down);
        break;
    case ClickUp:
        // Three pixels below the top edge, halfway across, to land on the upper arrow.
        QTest::mouseClick(m_spinner, Qt::LeftButton, {}, QPoint(m_spinner->width() / 2, 3));
        break;
    case ActionIncrease:
        iface->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        break;
    case ActionDecrease:
        iface->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        break;
    case SetCount:
        // The interface takes a count, so 45 must end up as value -45. The spinner's own setValue,
        // further down, takes the value itself: -7 for a count of 7.
        iface->valueInterface()->setCurrentValue(45);
        break;
    case ProgramSetsValue:
        QVERIFY(m_spinner->setValue(-7));
        break;
    }

    // More minutes mean a smaller value: Up goes from -2 to -3, which reads as 3.
    QCOMPARE(m_spinner->value(), -expectedCount);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(iface->valueInterface()->currentValue().toInt(), expectedCount);
}

void TestAccessibleControls::spinnerRefusesCountsOutsideItsRange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QVariant>("requested");
    // An empty action means that the requested count is set through the value interface; otherwise
    // the action runs and requested is not used.
    QTest::addColumn<QString>("action");

    QTest::newRow("count above 60") << -5 << QVariant(61) << QString();
    QTest::newRow("negative count") << -5 << QVariant(-1) << QString();
    // A range check alone would not refuse this row or the next: QVariant::toInt makes a whole
    // number of 2.5 and 0 of "many", both between 0 and 60.
    QTest::newRow("part of a minute") << -5 << QVariant(2.5) << QString();
    QTest::newRow("no number") << -5 << QVariant(QStringLiteral("many")) << QString();
    QTest::newRow("increase at 60") << -60 << QVariant() << QAccessibleActionInterface::increaseAction();
    QTest::newRow("decrease at 0") << 0 << QVariant() << QAccessibleActionInterface::decreaseAction();
}

void TestAccessibleControls::spinnerRefusesCountsOutsideItsRange()
{
    QFETCH(int, start);
    QFETCH(QVariant, requested);
    QFETCH(QString, action);
    // In the row that starts at 0 the fresh spinner already stands there, so setValue must return
    // true even when nothing changes.
    QVERIFY(m_spinner->setValue(start));
    QSignalSpy changes(m_spinner, &Spinner::valueChanged);
    QAccessibleInterface* iface = accessibleOf(m_spinner);
    if (action.isEmpty())
        iface->valueInterface()->setCurrentValue(requested);
    else
        iface->actionInterface()->doAction(action);
    QCOMPARE(m_spinner->value(), start);
    QCOMPARE(changes.count(), 0);
}

void TestAccessibleControls::clickAreaIsAButton()
{
    QAccessibleInterface* iface = accessibleOf(m_area);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("About it")); // from its tooltip
    QCOMPARE(iface->text(QAccessible::Description), QString()); // and not said twice
    QVERIFY(iface->state().focusable);
    // A name of its own takes the tooltip's place, and the tooltip then becomes the description.
    m_area->setAccessibleName(QStringLiteral("Open it"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Open it"));
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("About it"));

    QSignalSpy clicks(m_area, &ClickArea::clicked);
    QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicks.count(), 0); // not inside the screen reader's request
    // The click comes later from the event loop, which QTRY_COMPARE keeps running until the count
    // is 1 or its time is up.
    QTRY_COMPARE(clicks.count(), 1);
    // Leaves time for a second click, which the next line would then count.
    QTest::qWait(20);
    QCOMPARE(clicks.count(), 1);
}

void TestAccessibleControls::clickAreaIsClickedByKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("clicks");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
    // The keypad modifier must not keep Enter from clicking, whereas Ctrl must keep Return from
    // doing so.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
    QTest::newRow("A") << int(Qt::Key_A) << int(Qt::NoModifier) << 0;
}

void TestAccessibleControls::clickAreaIsClickedByKeyboard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, clicks);
    m_area->setFocus(Qt::TabFocusReason);
    QSignalSpy clicked(m_area, &ClickArea::clicked);
    QTest::keyClick(m_area, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicked.count(), clicks);

    // Space clicks as it comes up, and only after it went down here.
    if (key == Qt::Key_Space) {
        // The keyClick above has already counted 1. This press leaves it at 1, its release makes
        // it 2, and the second release, with no press before it, leaves it at 2.
        QTest::keyPress(m_area, Qt::Key_Space);
        QCOMPARE(clicked.count(), 1);
        QTest::keyRelease(m_area, Qt::Key_Space);
        QCOMPARE(clicked.count(), 2);
        QTest::keyRelease(m_area, Qt::Key_Space);
        QCOMPARE(clicked.count(), 2);
    }
}

void TestAccessibleControls::clickAreaIsReachedByTabNotByClick()
{
    m_spinner->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_spinner, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_area);
    QVERIFY(accessibleOf(m_area)->state().focused);

    // Takes the focus off the area again; otherwise the last check could not tell whether the
    // mouse click moves it.
    m_edit->setFocus(Qt::TabFocusReason);
    QSignalSpy clicked(m_area, &ClickArea::clicked);
    QTest::mouseClick(m_area, Qt::LeftButton, {}, m_area->rect().center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(QApplication::focusWidget(), m_edit);
}

void TestAccessibleControls::checkBoxActionsClickIt_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Toggle") << QAccessibleActionInterface::toggleAction();
    QTest::newRow("Press") << QAccessibleActionInterface::pressAction();
}

// Qt's own Toggle flips the box without a click; here both actions click it,
// so that handlers of clicked run, once per action.
void TestAccessibleControls::checkBoxActionsClickIt()
{
    QFETCH(QString, action);
    QAccessibleInterface* iface = accessibleOf(m_box);
    QCOMPARE(iface->role(), QAccessible::CheckBox);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Fade"));
    QVERIFY(iface->state().checkable);
    QVERIFY(!iface->state().checked);
    QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    QSignalSpy clicked(m_box, &QCheckBox::clicked);
    iface->actionInterface()->doAction(action);
    // The box may change only after doAction has returned, so its state is read once the click has
    // been counted.
    QTRY_COMPARE(clicked.count(), 1);
    QVERIFY(m_box->isChecked());
    QVERIFY(iface->state().checked);
    // The first argument of the first signal, which is the box's new state.
    QCOMPARE(clicked.at(0).at(0).toBool(), true);

    // The same action again must clear the box, so Press has to work as a toggle too.
    iface->actionInterface()->doAction(action);
    QTRY_COMPARE(clicked.count(), 2);
    QVERIFY(!m_box->isChecked());
    QVERIFY(!iface->state().checked);
    QTest::qWait(150); // nothing more follows
    QCOMPARE(clicked.count(), 2);
}

void TestAccessibleControls::disabledControlsOfferNoAction()
{
    const QList<QWidget*> controls { m_spinner, m_area, m_box };
    for (QWidget* control : controls) {
        control->setEnabled(false);
        QAccessibleInterface* iface = accessibleOf(control);
        QVERIFY(iface->state().disabled);
        QVERIFY(iface->actionInterface()->actionNames().isEmpty());
        // Each control gets all three actions, including those it would not offer when enabled;
        // none may have an effect.
        for (const QString& action : { QAccessibleActionInterface::increaseAction(),
                 QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction() })
            iface->actionInterface()->doAction(action);
    }
    QSignalSpy clicked(m_area, &ClickArea::clicked);
    QSignalSpy toggled(m_box, &QCheckBox::toggled);
    // 5 lies within the range, so only the disabled state can be the reason for refusing it.
    accessibleOf(m_spinner)->valueInterface()->setCurrentValue(5);
    // A click asked for by an action can arrive after doAction returns, so late ones get time to
    // show up before the counts are read.
    QTest::qWait(150);
    QCOMPARE(m_spinner->value(), 0);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(toggled.count(), 0);
}

// Supplies a main that creates the QApplication and runs the private slots. The moc file is
// included after it because a Q_OBJECT class declared in a .cpp needs its generated code in the
// same place.
QTEST_MAIN(TestAccessibleControls)
#include "test_accessible_controls.moc"
