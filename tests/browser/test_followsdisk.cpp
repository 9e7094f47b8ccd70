// The lists follow the disk: rows mended as files come and go, a folder that
// goes away and comes back listed again, a volume unmounted and mounted again.

#include "browser/dirlist.h"
#include "browser/filelist.h"
#include "browserfixture.h"
#include "form1.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
QStringList texts(std::initializer_list<const char*> utf8)
{
    QStringList list;
    for (const char* text : utf8)
        list.append(QString::fromUtf8(text));
    return list;
}

// How long a change may take to show.
constexpr int Second = 1000;
} // namespace

// Each test changes the disk under a list that is already filled and then waits for the rows to
// follow. The waiting checks run the event loop, which is what lets news of the change reach the
// list; a plain comparison right after the change would come too early.
class TestFollowsDisk : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fileListMendsRowByRow_data();
    void fileListMendsRowByRow();
    void mendingKeepsTheRowsInSight();
    void burstTooBigForTheEventQueue();
    void folderRemovedAndMadeAgain_data();
    void folderRemovedAndMadeAgain();
    void volumeUnmountedAndMountedAgain();
    void dirListFollowsSubfolders();
    void openingTheCurrentFolderListsItAgain();
    void openingTheCurrentFolderListsBothListsAgain();

private:
    QString path(const char* name) const { return m_path + u'/' + QLatin1String(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestFollowsDisk::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // cleanup() removes the tree itself, by the bytes of its path, so the automatic removal is
    // turned off.
    m_dir->setAutoRemove(false);
    m_path = QDir(m_dir->path()).canonicalPath();
}

void TestFollowsDisk::cleanup()
{
    // Has to come before the reset, as the path is read from the object that the reset destroys.
    removeTree(bytes(m_dir->path()));
    m_dir.reset();
}

// In and Out are seen from the listed folder: the other end of such a rename lies in a second
// temporary folder that no list shows.
enum class Change { Create, Delete, RenameIn, RenameOut, RenameWithin, MakeDirectory, LinkToFile };
Q_DECLARE_METATYPE(Change)

void TestFollowsDisk::fileListMendsRowByRow_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QByteArray>("chosen"); // after the change; c.spc was chosen before

    // The file chosen before each change. It stays chosen in the rows where it still exists under
    // its name.
    const QByteArray c("c.spc");
    QTest::newRow("file made") << Change::Create << QStringLiteral("b.SP1")
                               << texts({ "a.spc", "b.SP1", "c.spc" }) << c;
    QTest::newRow("file made, not matching")
        << Change::Create << QStringLiteral("b.txt") << texts({ "a.spc", "c.spc" }) << c;
    // On the disk the letter is the single byte 0xE9, which is not valid UTF-8. The row still has
    // to show it as the Latin-1 letter.
    QTest::newRow("file made, not UTF-8")
        << Change::Create << QStringLiteral("b\u00e9.spc") << texts({ "a.spc", "b\u00e9.spc", "c.spc" }) << c;
    QTest::newRow("other file removed")
        << Change::Delete << QStringLiteral("a.spc") << texts({ "c.spc" }) << c;
    // The choice becomes empty and does not pass on to a.spc.
    QTest::newRow("chosen file removed")
        << Change::Delete << QStringLiteral("c.spc") << texts({ "a.spc" }) << QByteArray();
    QTest::newRow("renamed in") << Change::RenameIn << QStringLiteral("b.spc")
                                << texts({ "a.spc", "b.spc", "c.spc" }) << c;
    QTest::newRow("chosen renamed out")
        << Change::RenameOut << QStringLiteral("c.spc") << texts({ "a.spc" }) << QByteArray();
    // The new name is a.spc.txt, which no longer fits *.SP?, so the row must go although the file
    // is still in the folder.
    QTest::newRow("renamed within to another extension")
        << Change::RenameWithin << QStringLiteral("a.spc") << texts({ "c.spc" }) << c;
    // The name fits the pattern, but a directory is not listed as a file.
    QTest::newRow("directory made") << Change::MakeDirectory << QStringLiteral("d.spc")
                                    << texts({ "a.spc", "c.spc" }) << c;
    QTest::newRow("link to a file made")
        << Change::LinkToFile << QStringLiteral("b.spc") << texts({ "a.spc", "b.spc", "c.spc" }) << c;
}

void TestFollowsDisk::fileListMendsRowByRow()
{
    QFETCH(Change, change);
    QFETCH(QString, name);
    QFETCH(QStringList, listed);
    QFETCH(QByteArray, chosen);

    // rename() works within one file system, so the second folder is made in the same temporary
    // location as the first.
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    QVERIFY(makeFile(path("a.spc")) && makeFile(path("c.spc")));
    FileList list;
    list.setPattern(QStringLiteral("*.SP?"));
    QVERIFY(list.setPath(bytes(m_path)));
    list.resize(200, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Row 1 is c.spc, the choice that the data rows start from.
    QTest::mouseClick(
        list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(1, 0)).center());
    QCOMPARE(list.FileName(), QByteArray("c.spc"));
    // Made after the first listing. A reset from here on would mean that the list threw its rows
    // away and read the folder anew.
    QSignalSpy reset(list.model(), &QAbstractItemModel::modelReset);
    QSignalSpy selected(&list, &FileList::fileSelected);

    // A name that is not UTF-8 is made by its Latin-1 bytes.
    const QByteArray target
        = bytes(m_path) + '/' + (name.contains(u'\u00e9') ? name.toLatin1() : bytes(name));
    switch (change) {
    case Change::Create:
        // If open() fails, close() gets -1 and fails too, so the one check covers both calls.
        QVERIFY(close(open(target.constData(), O_CREAT | O_WRONLY, 0644)) == 0);
        break;
    case Change::Delete:
        QVERIFY(unlink(target.constData()) == 0);
        break;
    case Change::RenameIn:
        QVERIFY(makeFile(outside.filePath(name)));
        QVERIFY(rename(bytes(outside.filePath(name)).constData(), target.constData()) == 0);
        break;
    case Change::RenameOut:
        QVERIFY(rename(target.constData(), bytes(outside.filePath(name)).constData()) == 0);
        break;
    case Change::RenameWithin:
        QVERIFY(rename(target.constData(), (target + ".txt").constData()) == 0);
        break;
    case Change::MakeDirectory:
        QVERIFY(makeDir(QFile::decodeName(target)));
        break;
    case Change::LinkToFile:
        // The target is relative and names a file in the same folder, so the link counts as a
        // file.
        QVERIFY(makeLink(QStringLiteral("a.spc"), QFile::decodeName(target)));
        break;
    }

    QTRY_COMPARE_WITH_TIMEOUT(rows(list), listed, Second);
    // Keeps the event loop running a little longer, so that a late second change to the rows would
    // be caught by the repeated checks.
    QTest::qWait(50); // and nothing more comes after
    QCOMPARE(rows(list), listed);
    QCOMPARE(list.FileName(), chosen);
    QCOMPARE(reset.size(), 0); // mended, not listed again
    QCOMPARE(selected.size(), 0);
}

// Rows that come and go above the visible part must not shift what the user sees.
void TestFollowsDisk::mendingKeepsTheRowsInSight()
{
    // Zero-padded to three digits, so the sorted order is the numeric one and row 100 is m100.spc.
    for (int i = 0; i < 200; ++i)
        QVERIFY(makeFile(m_path + QStringLiteral("/m%1.spc").arg(i, 3, 10, QLatin1Char('0'))));
    FileList list;
    list.setPattern(QStringLiteral("*.SP?"));
    QVERIFY(list.setPath(bytes(m_path)));
    list.resize(200, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.scrollTo(list.model()->index(100, 0), QAbstractItemView::PositionAtTop);
    const QString top = list.indexAt(QPoint(0, 0)).data().toString();
    QCOMPARE(top, QStringLiteral("m100.spc"));

    // The new names sort before every m name. With m000.spc removed as well, 200 + 3 - 1 gives 202
    // rows, and m100.spc moves from row 100 to row 102 while it stays at the top of the view.
    for (const char* name : { "a1.spc", "a2.spc", "a3.spc" })
        QVERIFY(makeFile(path(name)));
    QVERIFY(QFile::remove(path("m000.spc")));
    QTRY_COMPARE_WITH_TIMEOUT(list.model()->rowCount(), 202, Second);
    QTRY_COMPARE(list.indexAt(QPoint(0, 0)).data().toString(), top);
}

void TestFollowsDisk::burstTooBigForTheEventQueue()
{
    FileList list;
    list.setPattern(QStringLiteral("*.SP?"));
    QVERIFY(list.setPath(bytes(m_path)));
    // More changes than inotify queues by default (16384) before the list
    // reads any: it lists the folder again.
    const QByteArray base = bytes(m_path);
    // The loop does not return to the event loop, so the changes pile up in the kernel's queue
    // until it overflows and events are lost. Odd numbers get .spc, which makes 10000 of the 20000
    // files match.
    for (int i = 0; i < 20000; ++i) {
        const QByteArray name = base + "/burst" + QByteArray::number(i) + (i % 2 ? ".spc" : ".txt");
        QVERIFY(close(open(name.constData(), O_CREAT | O_WRONLY, 0644)) == 0);
    }
    // Gets five times the usual limit, since a whole folder of this size has to be read.
    QTRY_COMPARE_WITH_TIMEOUT(list.model()->rowCount(), 10000, 5 * Second);
}

void TestFollowsDisk::folderRemovedAndMadeAgain_data()
{
    QTest::addColumn<QString>("shown"); // below the temporary folder
    QTest::addColumn<QString>("removed"); // the folder taken away with what is below it
    QTest::addColumn<bool>("byRename"); // taken away by a rename, not removed

    QTest::newRow("the folder") << QStringLiteral("box") << QStringLiteral("box") << false;
    // The folder shown disappears together with the one above it, so the list has to notice when
    // both come back, not just the last part of the path.
    QTest::newRow("its parent too") << QStringLiteral("box/inner") << QStringLiteral("box") << false;
    // The folder lives on under another name. An inotify watch stays with the folder and not with
    // its path, so the list has to notice that the path leads nowhere.
    QTest::newRow("renamed away") << QStringLiteral("box") << QStringLiteral("box") << true;
}

void TestFollowsDisk::folderRemovedAndMadeAgain()
{
    QFETCH(QString, shown);
    QFETCH(QString, removed);
    QFETCH(bool, byRename);

    const QString folder = m_path + u'/' + shown;
    QVERIFY(makeDir(folder));
    QVERIFY(makeFile(folder + QStringLiteral("/old.spc")));
    QVERIFY(makeDir(folder + QStringLiteral("/oldsub")));
    // Both kinds of list stand on the same folder and have to empty and fill again independently
    // of each other.
    FileList files;
    files.setPattern(QStringLiteral("*.SP?"));
    QVERIFY(files.setPath(bytes(folder)));
    DirList dirs;
    QVERIFY(dirs.setPath(bytes(folder)));
    QCOMPARE(rows(files), texts({ "old.spc" }));

    if (byRename)
        QVERIFY(QDir().rename(m_path + u'/' + removed, m_path + QStringLiteral("/away")));
    else
        QVERIFY(QDir(m_path + u'/' + removed).removeRecursively());
    // The lists become empty but do not move to another folder; the Path() checks further down
    // confirm it.
    QTRY_COMPARE_WITH_TIMEOUT(rows(files), QStringList(), Second);
    QTRY_COMPARE_WITH_TIMEOUT(subdirectoryRows(dirs), QStringList(), Second);

    // Unpacked again, with other files: the lists stand where they stood and show them.
    QVERIFY(makeDir(folder + QStringLiteral("/newsub")));
    QVERIFY(makeFile(folder + QStringLiteral("/new.spc")));
    QTRY_COMPARE_WITH_TIMEOUT(rows(files), texts({ "new.spc" }), Second);
    QTRY_COMPARE_WITH_TIMEOUT(subdirectoryRows(dirs), texts({ "newsub" }), Second);
    // Unchanged through the removal and the return, with no call to setPath() in between.
    QCOMPARE(files.Path(), bytes(folder));
    QCOMPARE(dirs.Path(), bytes(folder));
    // And followed from then on.
    QVERIFY(makeFile(folder + QStringLiteral("/newer.spc")));
    QTRY_COMPARE_WITH_TIMEOUT(rows(files), texts({ "new.spc", "newer.spc" }), Second);
}

// Mounting and unmounting change what a path shows without any file in the folder being made or
// removed. The test needs the right to mount and is skipped without it.
void TestFollowsDisk::volumeUnmountedAndMountedAgain()
{
    const QString point = path("volume");
    QVERIFY(makeDir(point));
    // Tells the bare folder from the volume: this name can be listed only while nothing is mounted
    // over it.
    QVERIFY(makeFile(point + QStringLiteral("/beneath.spc"))); // what the mount covers
    if (mount("verrowin-test", bytes(point).constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("Mounting a tmpfs is not allowed here");
    // Runs on every way out, a failed check included, and before cleanup() removes the tree. Its
    // result is ignored, as the volume may already be unmounted by then.
    auto unmount = qScopeGuard([&] { umount2(bytes(point).constData(), MNT_DETACH); });
    QVERIFY(makeFile(point + QStringLiteral("/first.spc")));

    FileList list;
    list.setPattern(QStringLiteral("*.SP?"));
    QVERIFY(list.setPath(bytes(point)));
    QCOMPARE(rows(list), texts({ "first.spc" }));

    // A plain umount() fails as busy while a file or folder on the volume is held open, so this
    // also checks that the list keeps none open.
    QVERIFY(umount(bytes(point).constData()) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(rows(list), texts({ "beneath.spc" }), Second);

    // A new tmpfs starts out empty: first.spc is gone with the old volume and beneath.spc is
    // covered again, so no rows are expected.
    QVERIFY(mount("verrowin-test", bytes(point).constData(), "tmpfs", 0, "size=1m") == 0);
    QTRY_COMPARE_WITH_TIMEOUT(rows(list), QStringList(), Second);
    QVERIFY(makeFile(point + QStringLiteral("/second.spc")));
    QTRY_COMPARE_WITH_TIMEOUT(rows(list), texts({ "second.spc" }), Second);
}

void TestFollowsDisk::dirListFollowsSubfolders()
{
    QVERIFY(makeDir(path("b")) && makeDir(path("d")));
    DirList list;
    QVERIFY(list.setPath(bytes(m_path)));
    QCOMPARE(subdirectoryRows(list), texts({ "b", "d" }));

    // One folder that belongs in the list, and below it a file and a hidden folder that do not. C
    // sorts between b and d, whatever its case.
    QVERIFY(makeDir(path("C")));
    QVERIFY(makeFile(path("file.txt")));
    QVERIFY(makeDir(path(".hidden")));
    QTRY_COMPARE_WITH_TIMEOUT(subdirectoryRows(list), texts({ "b", "C", "d" }), Second);
    QVERIFY(QDir().rmdir(path("b")));
    QTRY_COMPARE_WITH_TIMEOUT(subdirectoryRows(list), texts({ "C", "d" }), Second);
    // One rename both removes a row and adds one in another place: d was last, a comes first.
    QVERIFY(QDir().rename(path("d"), path("a")));
    QTRY_COMPARE_WITH_TIMEOUT(subdirectoryRows(list), texts({ "a", "C" }), Second);
    // A link to a folder is listed as a folder.
    QVERIFY(makeLink(QStringLiteral("a"), path("e")));
    QTRY_COMPARE_WITH_TIMEOUT(subdirectoryRows(list), texts({ "a", "C", "e" }), Second);
}

void TestFollowsDisk::openingTheCurrentFolderListsItAgain()
{
    DirList list;
    QVERIFY(list.setPath(bytes(m_path)));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy changed(&list, &DirList::pathChanged);
    QSignalSpy reopened(&list, &DirList::reopened);
    QVERIFY(makeDir(path("new")));

    // The subfolders stand at the end, with the current folder right above them. Before the new
    // folder is listed that is the last row; counting back from the end stays right in either
    // case, and the next line confirms it.
    list.setCurrentRow(list.count() - 1 - int(subdirectoryRows(list).size()));
    QCOMPARE(list.currentIndex().data(DirList::PathRole).toByteArray(), bytes(m_path));
    QTest::keyClick(&list, Qt::Key_Return);
    // Opening the folder already shown is reported by reopened and not by pathChanged, as the path
    // stays the same.
    QCOMPARE(reopened.size(), 1);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(subdirectoryRows(list), texts({ "new" })); // at once, not only when the watch tells
    QCOMPARE(list.Path(), bytes(m_path));
}

void TestFollowsDisk::openingTheCurrentFolderListsBothListsAgain()
{
    const QByteArray start = bytes(QDir::currentPath());
    // Has to come before the form is made, because its lists start in the current directory.
    QVERIFY(chdir(bytes(m_path).constData()) == 0);
    // Declared before the form, so it runs after the form is destroyed. Without it later tests
    // would start in a folder that cleanup() has removed.
    auto back = qScopeGuard([&] { QVERIFY(chdir(start.constData()) == 0); });
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* dir1 = form.findChild<DirList*>(QStringLiteral("Dir1"));
    auto* file1 = form.findChild<FileList*>(QStringLiteral("file1"));
    QVERIFY(dir1 && file1);
    QSignalSpy dirMoved(dir1, &DirList::pathChanged);
    QSignalSpy fileMoved(file1, &FileList::pathChanged);
    // The file list's path does not change here, so a reset of its model is the sign that it read
    // the folder again.
    QSignalSpy filesListed(file1->model(), &QAbstractItemModel::modelReset);

    dir1->setFocus();
    // The temporary folder has no subfolders, so the last row is the current folder itself.
    dir1->setCurrentRow(dir1->count() - 1);
    QCOMPARE(dir1->currentIndex().data(DirList::PathRole).toByteArray(), bytes(m_path));
    QTest::keyClick(dir1, Qt::Key_Return);
    // Return in the folder list has reached the file list through the form: it is listed again
    // once, while neither list reports a move.
    QCOMPARE(filesListed.size(), 1);
    QCOMPARE(dirMoved.size(), 0);
    QCOMPARE(fileMoved.size(), 0);
}

QTEST_MAIN(TestFollowsDisk)
#include "test_followsdisk.moc"
