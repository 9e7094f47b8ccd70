// Return and the keypad's Enter as a press of a button.

#include "widgets/returnpress.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Checks that a ReturnPress attached to a button clicks it on a plain Return or keypad Enter and
// leaves other keys to the button. A QSignalSpy counts the clicks, while KeyCountingButton lists
// the presses that got past ReturnPress, which tells a taken key from one passed on. Each test
// builds its own button, so they share no state.
class TestReturnPress : public QObject {
    Q_OBJECT

private slots:
    void returnPressesTheButton_data();
    void returnPressesTheButton();
    void aHeldKeyPressesOnce();
    void aDisabledButtonLetsTheKeyPass();
    void aCheckBoxTogglesAsWithSpace();
};

namespace {
// Keeps the keys whose presses reach the button's own handling.
class KeyCountingButton : public QPushButton {
public:
    QList<int> keys;

protected:
    // Records before handing on, so a key the button ignores is listed too. The base call must
    // stay: the Space row gets its click from QPushButton itself.
    void keyPressEvent(QKeyEvent* event) override
    {
        keys << event->key();
        QPushButton::keyPressEvent(event);
    }
};
} // namespace

void TestReturnPress::returnPressesTheButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("clicks");

    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
    // Qt marks keypad keys with KeypadModifier, so this flag alone must not block the press; with
    // Control beside it, no click is due.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
    QTest::newRow("Space, the button's own") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 0;
    QTest::newRow("Control+Enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier)
                                   << 0;
    QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << 0;
}

void TestReturnPress::returnPressesTheButton()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, clicks);

    KeyCountingButton button;
    new ReturnPress(&button);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QTest::keyClick(&button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicked.size(), clicks);
    // Return that presses is taken; every other key goes on to the button.
    const bool pressedByReturn = clicks == 1 && key != Qt::Key_Space;
    // Plain Return must be missing from the list; Space also clicks once but must be in it, as
    // must Shift+Return with its 0 clicks.
    QCOMPARE(button.keys.contains(key), !pressedByReturn);
}

void TestReturnPress::aHeldKeyPressesOnce()
{
    KeyCountingButton button;
    new ReturnPress(&button);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    for (const bool repeated : { false, true, true }) {
        // Built by hand because keyClick would add a release after each press and cannot mark one
        // as auto-repeat.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), repeated);
        QApplication::sendEvent(&button, &press);
    }
    QCOMPARE(clicked.size(), 1);
    // The two repeats are taken as well, though they click nothing.
    QVERIFY(button.keys.isEmpty());
}

void TestReturnPress::aDisabledButtonLetsTheKeyPass()
{
    QPushButton button;
    new ReturnPress(&button);
    button.setEnabled(false);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    QCOMPARE(clicked.size(), 0);
}

void TestReturnPress::aCheckBoxTogglesAsWithSpace()
{
    QCheckBox box;
    new ReturnPress(&box);
    QTest::keyClick(&box, Qt::Key_Return);
    QVERIFY(box.isChecked());
    // Starts from a ticked box, so a key that could only tick would fail here.
    QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!box.isChecked());
}

QTEST_MAIN(TestReturnPress)
#include "test_returnpress.moc"
