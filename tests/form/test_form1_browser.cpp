// The browser lists in the window: how they follow each other, what they do
// where a place cannot be reached, and the selected file's path.

#include "browser/dirlist.h"
#include "browser/drivelist.h"
#include "browser/filelist.h"
#include "formfixture.h"

#include <QSignalSpy>
#include <QTest>

class TestForm1Browser : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsFollowEachOther();
    void unreachablePlacesLeaveTheListsWhereTheyWere();
    void selectedPathInTheWindow();
    void startFolderRemovedAndMadeAgain();

private:
    std::unique_ptr<StartDirectory> m_tree;
};

void TestForm1Browser::init()
{
    m_tree = std::make_unique<StartDirectory>();
    QVERIFY(m_tree->isValid());
    QDir root(m_tree->path());
    QVERIFY(root.mkpath(QStringLiteral("Games/Zelda")));
    QVERIFY(root.mkpath(QStringLiteral("Games/Mario")));
    for (const char* name :
        { "b.spc", "A.SPC", "c.sp1", "notes.txt", "Games/Zelda/z1.spc", "Games/Zelda/z2.Sp2" })
        QVERIFY(writeFile(root.filePath(QLatin1String(name)), spcBytes('1', 0)));
}

void TestForm1Browser::cleanup()
{
    m_tree.reset();
}

void TestForm1Browser::listsFollowEachOther()
{
    Form1 form;
    auto* dir1 = control<DirList>(form, "Dir1");
    auto* file1 = control<FileList>(form, "file1");
    auto* drive1 = control<DriveList>(form, "Drive1");
    const QByteArray zelda = QFile::encodeName(QDir(m_tree->path()).filePath(QStringLiteral("Games/Zelda")));
    const QByteArray mario = QFile::encodeName(QDir(m_tree->path()).filePath(QStringLiteral("Games/Mario")));

    // Directory list -> file list.
    QSignalSpy dirMoves(dir1, &DirList::pathChanged);
    QVERIFY(dir1->setPath(zelda));
    QCOMPARE(file1->Path(), zelda);
    QCOMPARE(dirMoves.count(), 1); // no echo back from the file list

    // File list -> directory list.
    QVERIFY(file1->setPath(mario));
    QCOMPARE(dir1->Path(), mario);

    // Drive list -> directory list: a pick of the drive goes to its current
    // directory, the last place the lists stood on it.
    emit drive1->driveChanged(drive1->Drive());
    QCOMPARE(dir1->Path(), mario);
    QCOMPARE(file1->Path(), mario);
}

void TestForm1Browser::unreachablePlacesLeaveTheListsWhereTheyWere()
{
    Form1 form;
    auto* dir1 = control<DirList>(form, "Dir1");
    auto* file1 = control<FileList>(form, "file1");
    auto* drive1 = control<DriveList>(form, "Drive1");
    const QByteArray here = dir1->Path();
    const QByteArray drive = drive1->Drive();

    QVERIFY(!dir1->setPath(QFile::encodeName(QDir(m_tree->path()).filePath(QStringLiteral("gone")))));
    QCOMPARE(dir1->Path(), here);
    QCOMPARE(file1->Path(), here);

    // A drive that has gone since the list was filled.
    emit drive1->driveChanged(QFile::encodeName(QDir(m_tree->path()).filePath(QStringLiteral("unplugged"))));
    QCOMPARE(dir1->Path(), here);
    QCOMPARE(drive1->Drive(), drive);

    // The directory the lists stand on vanishes under them.
    const QString mario = QDir(m_tree->path()).filePath(QStringLiteral("Games/Mario"));
    QVERIFY(dir1->setPath(QFile::encodeName(mario)));
    QVERIFY(QDir(mario).removeRecursively());
    QVERIFY(dir1->setPath(QFile::encodeName(QDir(m_tree->path()).filePath(QStringLiteral("Games/Zelda")))));
    QCOMPARE(file1->Path(), dir1->Path());
}

void TestForm1Browser::selectedPathInTheWindow()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* file1 = control<FileList>(form, "file1");
    QCOMPARE(form.SelectedPath(), QFile::encodeName(m_tree->path() + QLatin1Char('/')));
    QVERIFY(clickEntry(file1, QStringLiteral("b.spc")));
    QCOMPARE(form.SelectedPath(), QFile::encodeName(m_tree->path() + QStringLiteral("/b.spc")));

    QVERIFY(control<DirList>(form, "Dir1")->setPath("/"));
    QCOMPARE(form.SelectedPath(), QByteArray("/"));
}

// The window started in a folder that is then unpacked again: both lists
// show what the folder holds now.
void TestForm1Browser::startFolderRemovedAndMadeAgain()
{
    const QString folder = m_tree->filePath(QStringLiteral("Games/Zelda"));
    QVERIFY(QDir::setCurrent(folder));
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* file1 = control<FileList>(form, "file1");
    auto* dir1 = control<DirList>(form, "Dir1");
    const auto names = [file1] {
        QStringList names;
        for (int row = 0; row < file1->model()->rowCount(); ++row)
            names << file1->model()->index(row, 0).data().toString();
        return names;
    };
    QTRY_COMPARE(names(), (QStringList { QStringLiteral("z1.spc"), QStringLiteral("z2.Sp2") }));

    QVERIFY(QDir(folder).removeRecursively());
    QTRY_COMPARE(names(), QStringList());
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/Dungeon")));
    QVERIFY(writeFile(folder + QStringLiteral("/z3.spc"), spcBytes('1', 0)));
    QTRY_COMPARE_WITH_TIMEOUT(names(), QStringList { QStringLiteral("z3.spc") }, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(dir1->model()->index(dir1->count() - 1, 0).data().toString(), QStringLiteral("Dungeon"), 1000);
}

QTEST_MAIN(TestForm1Browser)
#include "test_form1_browser.moc"
