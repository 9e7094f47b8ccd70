/*
 * Drives a FileList widget over real files in a temporary directory and checks which names it
 * lists, in what order, and how clicks, keys, refreshes and directory changes move the chosen
 * file. Before a test runs, init() makes a new directory; the test fills it, then calls
 * setPattern() and setPath(). Tests of input go through showFixture(), which leaves a focused
 * window with a known row order, so that row numbers stand for known files. Signal spies are made
 * after the set-up, so the counts they check belong to the steps under test.
 */
#include "browser/filelist.h"
#include "browserfixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The rectangle is in viewport coordinates, so the point has to be sent to list.viewport(), not to
// the list itself. The list must have been laid out, which showFixture() sees to.
QPoint centreOfRow(const FileList& list, int row)
{
    return list.visualRect(list.model()->index(row, 0)).center();
}

// What a data row puts on the disk under its name. The three links differ in what they lead to,
// since the listing judges a link by its target.
enum class Entry { File, Directory, LinkToFile, LinkToDirectory, DanglingLink };
} // namespace

// Lets a data column carry an Entry inside a QVariant. It stands outside the unnamed namespace
// because the macro specialises a Qt template, which has to be done at global scope.
Q_DECLARE_METATYPE(Entry)

class TestFileList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listsMatchingRegularFiles_data();
    void listsMatchingRegularFiles();
    void sortsWithoutRegardToCase();
    void newPatternListsAgain();
    void pathRules();
    void noFileNameUntilChosen();
    void clickChoosesAFile();
    void choiceIsNeverDropped();
    void keysMoveTheChoice_data();
    void keysMoveTheChoice();
    void firstMoveChoosesTheFirstFile_data();
    void firstMoveChoosesTheFirstFile();
    void doubleClickActivates();
    void returnKeys_data();
    void returnKeys();
    void refreshKeepsTheChoice();
    void refreshDropsADeletedFile();

private:
    // Lists a directory of b.spc, A.SPC, c.sp1, d.txt and shows it.
    void showFixture(FileList& list);

    // Held by pointer so that init() can make a new directory for every run and cleanup() can
    // delete it at a set moment.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Links and dots are resolved, because the tests compare this path with the one the list
    // reports.
    QString m_path;
};

// Qt Test calls this before each test function, and again for each data row, so files made for one
// row are not there for the next. If a check fails here, the test itself is not run.
void TestFileList::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = QDir(m_dir->path()).canonicalPath();
}

void TestFileList::cleanup()
{
    // Destroying the QTemporaryDir removes the directory with its contents.
    m_dir.reset();
}

// A check that fails in here returns from this helper alone; the calling test runs on, but is
// recorded as failed.
void TestFileList::showFixture(FileList& list)
{
    // The names mix upper and lower case to exercise both the match and the sort; d.txt is there
    // to be filtered out.
    for (const char* name : { "b.spc", "A.SPC", "c.sp1", "d.txt" })
        QVERIFY(makeFile(m_path + u'/' + QLatin1String(name)));
    // Set before the path, so that the first listing of the directory already goes by it.
    list.setPattern(QStringLiteral("*.SP?"));
    QVERIFY(list.setPath(bytes(m_path)));
    // High enough to leave empty space under three rows: the tests that click 5 pixels above the
    // bottom edge rely on it.
    list.resize(200, 200);
    list.show();
    // Row positions and the focus can be relied on once the window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setFocus();
    // Fixes the row numbers the other tests use: 0 is A.SPC, 1 is b.spc and 2 is c.sp1.
    QCOMPARE(rows(list),
        QStringList({ QStringLiteral("A.SPC"), QStringLiteral("b.spc"), QStringLiteral("c.sp1") }));
}

// Each row makes one entry and says whether the pattern *.SP? should list it. The rows above
// "hidden" vary the name; those from there on vary what the entry is.
void TestFileList::listsMatchingRegularFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<bool>("listed");

    QTest::newRow("spc") << QStringLiteral("x.spc") << Entry::File << true;
    QTest::newRow("SPC") << QStringLiteral("x.SPC") << Entry::File << true;
    QTest::newRow("sp1") << QStringLiteral("x.sp1") << Entry::File << true;
    // A '?' at the end of the pattern may stand for nothing, so x.sp is listed, while x.s further
    // down lacks the p and is not.
    QTest::newRow("sp") << QStringLiteral("x.sp") << Entry::File << true;
    QTest::newRow("Sp2") << QStringLiteral("x.Sp2") << Entry::File << true;
    QTest::newRow("txt") << QStringLiteral("x.txt") << Entry::File << false;
    QTest::newRow("spcx") << QStringLiteral("x.spcx") << Entry::File << false;
    QTest::newRow("s") << QStringLiteral("x.s") << Entry::File << false;
    QTest::newRow("no extension") << QStringLiteral("spc") << Entry::File << false;
    // The text of this name fits the pattern; the leading dot is what keeps it out.
    QTest::newRow("hidden") << QStringLiteral(".x.spc") << Entry::File << false;
    QTest::newRow("directory") << QStringLiteral("x.spc") << Entry::Directory << false;
    // A link counts as what it leads to: the same matching name is listed for a file, and left out
    // for a directory or a missing target.
    QTest::newRow("link to a file") << QStringLiteral("x.spc") << Entry::LinkToFile << true;
    QTest::newRow("link to a directory") << QStringLiteral("x.spc") << Entry::LinkToDirectory << false;
    QTest::newRow("dangling link") << QStringLiteral("x.spc") << Entry::DanglingLink << false;
}

void TestFileList::listsMatchingRegularFiles()
{
    QFETCH(QString, name);
    QFETCH(Entry, entry);
    QFETCH(bool, listed);

    const QString path = m_path + u'/' + name;
    // Both targets exist in every run. Neither name fits the pattern, so they cannot show up among
    // the rows compared below.
    QVERIFY(makeDir(m_path + QStringLiteral("/sub")));
    QVERIFY(makeFile(m_path + QStringLiteral("/target")));
    switch (entry) {
    case Entry::File:
        QVERIFY(makeFile(path));
        break;
    case Entry::Directory:
        QVERIFY(makeDir(path));
        break;
    case Entry::LinkToFile:
        // The target is relative, so it is resolved from the directory that holds the link.
        QVERIFY(makeLink(QStringLiteral("target"), path));
        break;
    case Entry::LinkToDirectory:
        QVERIFY(makeLink(QStringLiteral("sub"), path));
        break;
    case Entry::DanglingLink:
        QVERIFY(makeLink(QStringLiteral("nowhere"), path));
        break;
    }

    FileList list;
    list.setPattern(QStringLiteral("*.SP?"));
    QVERIFY(list.setPath(bytes(m_path)));
    // Compares the whole list, so an entry too many fails the test as well as one missing.
    QCOMPARE(rows(list), listed ? QStringList(name) : QStringList());
}

void TestFileList::sortsWithoutRegardToCase()
{
    // Plain byte order would put B.spc and C.spc before a.SPC. b.spc is made before B.spc, so the
    // order of creation does not give the expected result either.
    for (const char* name : { "b.spc", "C.spc", "a.SPC", "B.spc" })
        QVERIFY(makeFile(m_path + u'/' + QLatin1String(name)));
    FileList list;
    list.setPattern(QStringLiteral("*.SP?"));
    QVERIFY(list.setPath(bytes(m_path)));
    // Names that differ only in case stand together, upper case first.
    QCOMPARE(rows(list),
        QStringList({ QStringLiteral("a.SPC"), QStringLiteral("B.spc"), QStringLiteral("b.spc"),
            QStringLiteral("C.spc") }));
}

void TestFileList::newPatternListsAgain()
{
    QVERIFY(makeFile(m_path + QStringLiteral("/a.spc")));
    QVERIFY(makeFile(m_path + QStringLiteral("/b.txt")));
    FileList list;
    list.setPattern(QStringLiteral("*.SP?"));
    QVERIFY(list.setPath(bytes(m_path)));
    QCOMPARE(rows(list), QStringList(QStringLiteral("a.spc")));
    // Neither setPath() nor refresh() follows: setting the pattern has to list the directory by
    // itself. The pattern comes back as it was given, in upper case, though it matches b.txt.
    list.setPattern(QStringLiteral("*.TXT"));
    QCOMPARE(list.Pattern(), QStringLiteral("*.TXT"));
    QCOMPARE(rows(list), QStringList(QStringLiteral("b.txt")));
}

void TestFileList::pathRules()
{
    QVERIFY(makeDir(m_path + QStringLiteral("/sub")));
    QVERIFY(makeFile(m_path + QStringLiteral("/a.spc")));
    QVERIFY(makeFile(m_path + QStringLiteral("/sub/b.spc")));
    FileList list;
    list.setPattern(QStringLiteral("*.SP?"));
    QVERIFY(list.setPath(bytes(m_path)));
    // Made after the first setPath(), so the count starts at zero for the calls below.
    QSignalSpy changed(&list, &FileList::pathChanged);

    // Another spelling of the directory already shown: "." stays, "sub/.." goes down and back up.
    // The call succeeds but counts as no change.
    QVERIFY(list.setPath(bytes(m_path + QStringLiteral("/./sub/../"))));
    QCOMPARE(changed.size(), 0);

    // A missing path and a path to a regular file are both refused, and a refusal leaves path,
    // rows and signal count as they were.
    QVERIFY(!list.setPath(bytes(m_path + QStringLiteral("/missing"))));
    QVERIFY(!list.setPath(bytes(m_path + QStringLiteral("/a.spc"))));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(list.Path(), bytes(m_path));
    QCOMPARE(rows(list), QStringList(QStringLiteral("a.spc")));

    // The trailing slash is dropped, both from Path() and from the path the signal carries.
    QVERIFY(list.setPath(bytes(m_path + QStringLiteral("/sub/"))));
    QCOMPARE(list.Path(), bytes(m_path + QStringLiteral("/sub")));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toByteArray(), bytes(m_path + QStringLiteral("/sub")));
    QCOMPARE(rows(list), QStringList(QStringLiteral("b.spc")));

    // The directory vanishes under the list: it shows nothing and still moves on.
    QVERIFY(QDir(m_path + QStringLiteral("/sub")).removeRecursively());
    // Called directly, so the check below does not have to wait for news from the disk.
    list.refresh();
    QCOMPARE(rows(list), QStringList());
    QVERIFY(list.setPath(bytes(m_path)));
    QCOMPARE(rows(list), QStringList(QStringLiteral("a.spc")));
}

void TestFileList::noFileNameUntilChosen()
{
    FileList list;
    showFixture(list);
    QCOMPARE(list.FileName(), QByteArray());
    // Taking the focus marks a row as current but chooses no file; Space chooses it.
    QSignalSpy selected(&list, &FileList::fileSelected);
    // The focus is given up first, so that taking it again sends the list a real focus event.
    list.clearFocus();
    list.setFocus();
    QCOMPARE(list.FileName(), QByteArray());
    QVERIFY(list.currentIndex().isValid());
    QTest::keyClick(&list, Qt::Key_Space);
    // Compared with the text of the current row and not with a fixed name, so the test does not
    // depend on which row the view made current.
    QCOMPARE(list.FileName(), bytes(list.currentIndex().data().toString()));
    QCOMPARE(selected.size(), 1);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOfRow(list, 1));
    QCOMPARE(list.FileName(), QByteArray("b.spc"));
    // A new directory drops the choice.
    QVERIFY(makeDir(m_path + QStringLiteral("/sub")));
    // The new directory is empty, so no row could take over the choice.
    QVERIFY(list.setPath(bytes(m_path + QStringLiteral("/sub"))));
    QCOMPARE(list.FileName(), QByteArray());
}

// Counts fileSelected through a series of clicks: every click on a file adds one, even on the file
// already chosen, and a click on empty space adds none.
void TestFileList::clickChoosesAFile()
{
    FileList list;
    showFixture(list);
    QSignalSpy selected(&list, &FileList::fileSelected);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOfRow(list, 1));
    QCOMPARE(selected.size(), 1);
    QCOMPARE(list.FileName(), QByteArray("b.spc"));
    // The same file again: FileName() cannot change, yet the signal comes a second time.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOfRow(list, 1));
    QCOMPARE(selected.size(), 2);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOfRow(list, 2));
    QCOMPARE(selected.size(), 3);
    QCOMPARE(list.FileName(), QByteArray("c.sp1"));

    // Below the last row is no file: nothing is chosen, the choice stays.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, list.viewport()->height() - 5));
    QCOMPARE(selected.size(), 3);
    QCOMPARE(list.FileName(), QByteArray("c.sp1"));

    // Press on one file, let go on another: the selection followed the mouse.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, centreOfRow(list, 0));
    // Built by hand so that it carries the left button as held. A move event has no button of its
    // own, hence NoButton beside it; without the held button the view would see no drag.
    QMouseEvent move(QEvent::MouseMove, centreOfRow(list, 1),
        list.viewport()->mapToGlobal(centreOfRow(list, 1)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &move);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, centreOfRow(list, 1));
    QCOMPARE(list.FileName(), QByteArray("b.spc"));
    // One more than before: press, drag and release together count as one choice, that of the file
    // under the release.
    QCOMPARE(selected.size(), 4);
}

// Input that could clear or move the selection in a plain Qt view must leave b.spc chosen.
void TestFileList::choiceIsNeverDropped()
{
    FileList list;
    showFixture(list);
    // Comes before the spy, so this choice is not in the counts.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOfRow(list, 1));
    QSignalSpy selected(&list, &FileList::fileSelected);

    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, centreOfRow(list, 2));
    QTest::mouseClick(list.viewport(), Qt::MiddleButton, {}, centreOfRow(list, 2));
    QCOMPARE(list.FileName(), QByteArray("b.spc"));
    QCOMPARE(selected.size(), 0);

    QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(list.FileName(), QByteArray("b.spc"));
    QCOMPARE(selected.size(), 0);

    // In a Qt view with single selection, a click with Control on the selected item deselects it.
    // Here the file stays chosen and the click is reported.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, centreOfRow(list, 1));
    QCOMPARE(list.FileName(), QByteArray("b.spc"));
    QCOMPARE(selected.size(), 1); // a click on the chosen file, as without Control
}

// Each row starts from b.spc, the middle one of three files, and gives the key, the file chosen
// afterwards and the number of fileSelected signals. A key that leaves the choice where it is
// emits none.
void TestFileList::keysMoveTheChoice_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("emitted");

    QTest::newRow("Down") << int(Qt::Key_Down) << QStringLiteral("c.sp1") << 1;
    QTest::newRow("Up") << int(Qt::Key_Up) << QStringLiteral("A.SPC") << 1;
    QTest::newRow("Home") << int(Qt::Key_Home) << QStringLiteral("A.SPC") << 1;
    QTest::newRow("End") << int(Qt::Key_End) << QStringLiteral("c.sp1") << 1;
    // All three rows fit the window, so a page down ends on the last one.
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << QStringLiteral("c.sp1") << 1;
    // Typing a letter searches the rows by their first letters, and c.sp1 is the one that starts
    // with c.
    QTest::newRow("a letter") << int(Qt::Key_C) << QStringLiteral("c.sp1") << 1;
    QTest::newRow("Left moves nothing in one column") << int(Qt::Key_Left) << QStringLiteral("b.spc") << 0;
    QTest::newRow("Space keeps the choice") << int(Qt::Key_Space) << QStringLiteral("b.spc") << 0;
}

void TestFileList::keysMoveTheChoice()
{
    QFETCH(int, key);
    QFETCH(QString, chosen);
    QFETCH(int, emitted);

    FileList list;
    showFixture(list);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOfRow(list, 1));
    QSignalSpy selected(&list, &FileList::fileSelected);
    QTest::keyClick(&list, Qt::Key(key));
    QCOMPARE(list.FileName(), bytes(chosen));
    QCOMPARE(selected.size(), emitted);
}

// With nothing chosen, the frame of the current row only marks where the
// list starts: the first move up or down chooses the first file.
void TestFileList::firstMoveChoosesTheFirstFile_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("chosen");

    // From a current first row, a plain view would step on to b.spc. Here that row is not chosen
    // yet, so Down has to choose it.
    QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << QStringLiteral("A.SPC");
    QTest::newRow("Up") << int(Qt::Key_Up) << int(Qt::NoModifier) << QStringLiteral("A.SPC");
    QTest::newRow("Home") << int(Qt::Key_Home) << int(Qt::NoModifier) << QStringLiteral("A.SPC");
    QTest::newRow("PageUp") << int(Qt::Key_PageUp) << int(Qt::NoModifier) << QStringLiteral("A.SPC");
    QTest::newRow("End goes to the end")
        << int(Qt::Key_End) << int(Qt::NoModifier) << QStringLiteral("c.sp1");
}

void TestFileList::firstMoveChoosesTheFirstFile()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, chosen);

    FileList list;
    showFixture(list);
    QCOMPARE(list.FileName(), QByteArray());
    QSignalSpy selected(&list, &FileList::fileSelected);
    QTest::keyClick(&list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(list.FileName(), bytes(chosen));
    QCOMPARE(selected.size(), 1);
    QTest::keyClick(&list, Qt::Key_Down); // and on from there
    // After A.SPC the next Down reaches b.spc. After End the choice is already on the last row, so
    // Down leaves c.sp1 chosen.
    QCOMPARE(list.FileName(), chosen == QStringLiteral("A.SPC") ? QByteArray("b.spc") : bytes(chosen));
}

void TestFileList::doubleClickActivates()
{
    FileList list;
    showFixture(list);
    QSignalSpy selected(&list, &FileList::fileSelected);
    QSignalSpy activated(&list, &FileList::fileActivated);

    doubleClick(list.viewport(), centreOfRow(list, 2));
    QCOMPARE(activated.size(), 1);
    QCOMPARE(list.FileName(), QByteArray("c.sp1"));
    // The first click chooses the file; the second half of the double-click does not choose it again.
    QCOMPARE(selected.size(), 1);

    // A double-click below the last row hits no file: it activates nothing and leaves the choice
    // alone.
    doubleClick(list.viewport(), QPoint(5, list.viewport()->height() - 5));
    QCOMPARE(activated.size(), 1);
    QCOMPARE(list.FileName(), QByteArray("c.sp1"));
}

// The last column is the number of returnPressed signals expected: one for either Enter key, none
// for the others.
void TestFileList::returnKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("presses");

    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1;
    // A real press of this key carries the keypad modifier, which must not keep it from counting
    // as Return.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1;
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << 0;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << 0;
    // No file in the fixture starts with r, so the search by letter leaves A.SPC chosen.
    QTest::newRow("a letter") << int(Qt::Key_R) << Qt::KeyboardModifiers() << 0;
}

void TestFileList::returnKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, presses);

    FileList list;
    showFixture(list);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOfRow(list, 0));
    QSignalSpy returned(&list, &FileList::returnPressed);
    // A Qt view may emit its own activated signal on Return. Watching it as well shows that a
    // press is reported through returnPressed alone.
    QSignalSpy viewActivated(&list, &QAbstractItemView::activated);
    QSignalSpy fileActivated(&list, &FileList::fileActivated);

    QTest::keyClick(&list, Qt::Key(key), modifiers);
    QCOMPARE(returned.size(), presses);
    QCOMPARE(viewActivated.size(), 0);
    QCOMPARE(fileActivated.size(), 0);
    QCOMPARE(list.FileName(), QByteArray("A.SPC"));
}

void TestFileList::refreshKeepsTheChoice()
{
    FileList list;
    showFixture(list);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOfRow(list, 1));
    QSignalSpy selected(&list, &FileList::fileSelected);

    // The order becomes A.SPC, a0.spc, b.spc, c.sp1, so b.spc moves from row 1 to row 2. A choice
    // kept by row number would now be a0.spc.
    QVERIFY(makeFile(m_path + QStringLiteral("/a0.spc"))); // comes before the chosen one
    list.refresh();
    QCOMPARE(rows(list).size(), 4);
    QCOMPARE(list.FileName(), QByteArray("b.spc"));
    QCOMPARE(list.currentIndex().data().toString(), QStringLiteral("b.spc"));
    QCOMPARE(selected.size(), 0);

    // A new pattern lists again too and keeps the choice if it still matches.
    list.setPattern(QStringLiteral("*.SPC"));
    QCOMPARE(list.FileName(), QByteArray("b.spc"));
    QCOMPARE(selected.size(), 0);
}

void TestFileList::refreshDropsADeletedFile()
{
    FileList list;
    showFixture(list);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOfRow(list, 1));
    QSignalSpy selected(&list, &FileList::fileSelected);

    QVERIFY(QFile::remove(m_path + QStringLiteral("/b.spc")));
    list.refresh();
    QCOMPARE(rows(list), QStringList({ QStringLiteral("A.SPC"), QStringLiteral("c.sp1") }));
    // The choice is given up and does not pass to a neighbour; no signal tells of it, so a caller
    // has to ask FileName() after a refresh.
    QCOMPARE(list.FileName(), QByteArray());
    QCOMPARE(selected.size(), 0);
}

// Widgets need a QApplication, which this main function creates. The .moc file follows because the
// class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestFileList)
#include "test_filelist.moc"
