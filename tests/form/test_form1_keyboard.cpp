// The window driven with the keyboard alone: where Tab goes, what Return
// does on a button, and the file list's first move.

#include "browser/filelist.h"
#include "formfixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// Drives a shown Form1 with simulated keys and checks where the focus lands, what the fields show
// and what reaches the song file. Qt Test calls init() and cleanup() around each test function and
// each data row, so every row gets its own start directory and its own window. The window is not
// built in init(): a test first writes the files it needs, then calls start(), and only then looks
// up controls by name. The _data() slots supply the keys that the test of the same name fetches.
class TestForm1Keyboard : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabReachesTheSongListOnlyWhileItShows();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();
    void firstMoveInTheFileListChoosesTheFirstFile_data();
    void firstMoveInTheFileListChoosesTheFirstFile();

private:
    void start();

    // Declared before m_form so that the window is also destroyed first if the members go down
    // with the object.
    std::unique_ptr<StartDirectory> m_dir;
    std::unique_ptr<Form1> m_form;
};

void TestForm1Keyboard::init()
{
    m_dir = std::make_unique<StartDirectory>();
    QVERIFY(m_dir->isValid());
}

void TestForm1Keyboard::cleanup()
{
    // The window goes before the directory it was started in.
    m_form.reset();
    m_dir.reset();
}

// Call this after the test's files are written, so they are in the folder when the window is
// built.
void TestForm1Keyboard::start()
{
    m_form = std::make_unique<Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // QApplication::focusWidget() is null while no window of the program is active, so being
    // exposed is not enough for the focus checks.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestForm1Keyboard::tabReachesTheSongListOnlyWhileItShows()
{
    start();
    auto* sideBar = control<QCheckBox>(*m_form, "Check4");
    auto* songs = control<QPlainTextEdit>(*m_form, "Text2");
    auto* last = control<QCheckBox>(*m_form, "Check3");

    last->setFocus(Qt::TabFocusReason);
    QTest::keyClick(last, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(*m_form, "file1"));

    sideBar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sideBar, Qt::Key_Space); // opens: returns once the window is wide
    QVERIFY(sideBar->isChecked());
    // The Space press left the focus on the side bar's box; Tab has to start from Check3 again to
    // compare the same step.
    last->setFocus(Qt::TabFocusReason);
    QTest::keyClick(last, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), songs);

    // Closed while the song list has the focus: the focus goes to the box
    // that closed it, and Tab passes the list by again.
    sideBar->click();
    QVERIFY(!sideBar->isChecked());
    // click() sets no focus itself, so this shows that closing the list handed it over.
    QCOMPARE(QApplication::focusWidget(), sideBar);
    last->setFocus(Qt::TabFocusReason);
    QTest::keyClick(last, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(*m_form, "file1"));
}

void TestForm1Keyboard::returnPressesTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    // A real keypad Enter carries KeypadModifier, so a handler that accepts only unmodified keys
    // would fail this row.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestForm1Keyboard::returnPressesTheFocusedButton()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const auto press = [&](QWidget* focused) {
        focused->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    };
    const QString path = m_dir->filePath(QStringLiteral("song.spc"));
    QVERIFY(writeFile(path, spcBytes('1', 125, "Old")));
    start();
    QVERIFY(clickEntry(control<FileList>(*m_form, "file1"), QStringLiteral("song.spc")));
    auto* title = control<QLineEdit>(*m_form, "Text1");
    // Typing replaces the selection; without it "New" would be added to "Old".
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("New"));

    press(control<QPushButton>(*m_form, "Command3"));
    // Reads the title back from disk: 20 bytes from offset 48, here "New" and 17 spaces.
    QCOMPARE(readFile(path).mid(48, 20), QByteArray("New").leftJustified(20, ' '));

    // The check boxes take it as Space: toggled, with their handlers.
    auto* fade = control<QCheckBox>(*m_form, "Check1");
    press(fade);
    QVERIFY(fade->isChecked());
    // The second press proves a toggle, not just a switch to checked.
    press(fade);
    QVERIFY(!fade->isChecked());
    press(control<QCheckBox>(*m_form, "Check3"));
    QVERIFY(control<QCheckBox>(*m_form, "Check3")->isChecked());
    QVERIFY(!control<QCheckBox>(*m_form, "Check2")->isChecked());
}

void TestForm1Keyboard::firstMoveInTheFileListChoosesTheFirstFile_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Down") << int(Qt::Key_Down);
    QTest::newRow("Home") << int(Qt::Key_Home);
}

void TestForm1Keyboard::firstMoveInTheFileListChoosesTheFirstFile()
{
    QFETCH(int, key);
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("a.spc")), spcBytes('1', 65, "First")));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("b.spc")), spcBytes('1', 5, "Second")));
    start();
    auto* file1 = control<FileList>(*m_form, "file1");
    control<QWidget>(*m_form, "Check3")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control<QWidget>(*m_form, "Check3"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), file1);
    // Arriving by Tab selects nothing yet, so the key below is truly the first move.
    QCOMPARE(file1->FileName(), QByteArray());

    QTest::keyClick(file1, Qt::Key(key));
    QCOMPARE(file1->FileName(), QByteArray("a.spc"));
    QCOMPARE(control<QLineEdit>(*m_form, "Text1")->text(), QStringLiteral("First")); // and read
    QCOMPARE(control<QLineEdit>(*m_form, "Text7")->text(), QStringLiteral("1"));
    // From a chosen file, Down moves on by one: a.spc to b.spc.
    QTest::keyClick(file1, Qt::Key_Down);
    QCOMPARE(file1->FileName(), QByteArray("b.spc"));
    QCOMPARE(control<QLineEdit>(*m_form, "Text1")->text(), QStringLiteral("Second"));
}

// Supplies main() with the QApplication that widgets need.
QTEST_MAIN(TestForm1Keyboard)
#include "test_form1_keyboard.moc"
