// The browser lists in the window: how they follow each other, what they do
// where a place cannot be reached, and the selected file's path.

#include "browser/dirlist.h"
#include "browser/dirscan.h"
#include "browser/drivelist.h"
#include "browser/filelist.h"
#include "formfixture.h"

#include "../support/unprivileged.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestForm1Browser : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsFollowEachOther();
    void unreachablePlacesLeaveTheListsWhereTheyWere();
    void selectedPathInTheWindow();
    void startFolderRemovedAndMadeAgain();
    void startFolderThatCannotBeListed_data();
    void startFolderThatCannotBeListed();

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

void TestForm1Browser::startFolderThatCannotBeListed_data()
{
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("no read permission") << true;
    QTest::newRow("path over 4096 bytes") << false;
}

// The window started in a folder it cannot list: the directory list still
// shows the path down to it, and every folder on the path opens from there.
void TestForm1Browser::startFolderThatCannotBeListed()
{
    QFETCH(bool, unreadable);
    const QByteArray start = QFile::encodeName(m_tree->path());
    std::optional<AsUnprivilegedUser> unprivileged;
    // A path too long for any one call is made, and taken down, a step at a time.
    struct DeepTree {
        QByteArray top;
        QByteArray part = QByteArray(200, 'd');
        int depth = 0;
        ~DeepTree()
        {
            if (depth == 0 || chdir(top.constData()) != 0)
                return;
            for (int i = 0; i < depth; ++i) {
                if (chdir(part.constData()) != 0)
                    return;
            }
            for (; depth > 0; --depth) {
                if (chdir("..") != 0 || rmdir(part.constData()) != 0)
                    return;
            }
        }
    } deep { start };
    if (unreadable) {
        QVERIFY(AsUnprivilegedUser::openToOthers(
            QFile::encodeName(QFileInfo(m_tree->path()).path()).constData()));
        QVERIFY(AsUnprivilegedUser::openToOthers(start.constData()));
        QVERIFY(mkdir("Locked", 0711) == 0 && chdir("Locked") == 0);
        unprivileged.emplace();
        if (!unprivileged->holds())
            QSKIP("file access cannot be made unprivileged here");
    } else {
        for (; deep.depth < 25; ++deep.depth)
            QVERIFY(mkdir(deep.part.constData(), 0755) == 0 && chdir(deep.part.constData()) == 0);
    }
    const QByteArray here = workingDirectory();
    QVERIFY(!here.isEmpty());

    {
        Form1 form;
        auto* dir1 = control<DirList>(form, "Dir1");
        auto* file1 = control<FileList>(form, "file1");
        QList<QByteArray> shown;
        for (int row = 0; row < dir1->count(); ++row)
            shown.append(dir1->model()->index(row, 0).data(DirList::PathRole).toByteArray());
        QList<QByteArray> path { "/" };
        for (qsizetype at = here.indexOf('/', 1); at > 0; at = here.indexOf('/', at + 1))
            path.append(here.left(at));
        path.append(here);
        QCOMPARE(shown, path);
        QCOMPARE(dir1->Path(), here);
        QCOMPARE(dir1->currentRow(), dir1->count() - 1);
        QCOMPARE(file1->model()->rowCount(), 0);

        // The folder the test started in is one of the rows above: it opens.
        dir1->setCurrentRow(int(path.indexOf(start)));
        QTest::keyClick(dir1, Qt::Key_Return);
        QCOMPARE(dir1->Path(), start);
        QCOMPARE(file1->Path(), start);
        QCOMPARE(file1->model()->rowCount(), 3);
    }
}

QTEST_MAIN(TestForm1Browser)
#include "test_form1_browser.moc"
