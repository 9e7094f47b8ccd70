/*
 * Builds a small directory tree on disk, points a DirList at it and checks what the list then
 * reports: its path, its rows, its current row and the pathChanged signal. Each run gets a fresh
 * tree from init() and loses it in cleanup(), so a test may delete or lock parts of it. Where
 * signals are counted, the spy is attached after the first setPath(), so it sees just the step
 * under test.
 */
#include "browser/dirlist.h"
#include "browserfixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <dirent.h>
#include <sys/stat.h>

namespace {
// Tries the real call, because mode bits alone don't settle it: root, for one, can open a
// directory of mode 0.
bool canOpenDirectory(const QString& path)
{
    DIR* dir = opendir(QFile::encodeName(path).constData());
    // closedir() must not be given a null pointer, which is what a failed opendir() returns.
    if (dir)
        closedir(dir);
    return dir != nullptr;
}
} // namespace

// The tree every test starts from:
//   root/  alpha/ (inner/)  Beta/  gamma/  .hidden/  link -> alpha  file.txt  dangling -> nowhere
class TestDirList : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each test function, and again for each data row of
    // one that has a _data slot.
    void init();
    void cleanup();

    void listsAncestorsThenSubdirectories();
    void opensARow_data();
    void opensARow();
    void opensAnAncestor();
    void samePathChangesNothing_data();
    void samePathChangesNothing();
    void refusesWhatCannotBeListed_data();
    void refusesWhatCannotBeListed();
    void refusesAnUnreadableDirectory();
    void rootKeepsItsSeparator();
    void vanishedSubdirectoryLeavesTheList();
    void vanishedCurrentDirectoryMovesUp();

private:
    void openRowByDoubleClick(DirList& list, const QString& text);

    // Destroying the QTemporaryDir removes the tree from disk, so the pointer lets cleanup()
    // decide when that happens.
    std::unique_ptr<QTemporaryDir> m_tree;
    // Absolute, free of symbolic links and without a separator at the end, so tests can append
    // "/name" to it.
    QString m_root;
};

void TestDirList::init()
{
    m_tree = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid());
    // The temporary folder may itself be reached through a link; resolving it makes the components
    // of m_root the real directories above the tree.
    m_root = QDir::cleanPath(QDir(m_tree->path()).canonicalPath());
    // No entry makes "alpha" by itself; it comes into being as the parent of "alpha/inner".
    for (const char* name : { "alpha/inner", "Beta", "gamma", ".hidden" })
        QVERIFY(makeDir(m_root + u'/' + QLatin1String(name)));
    QVERIFY(makeFile(m_root + QStringLiteral("/file.txt")));
    // A relative target is resolved from the folder holding the link, so this one leads to alpha
    // inside the tree. Nothing named "nowhere" is made there, which leaves the next link dangling.
    QVERIFY(makeLink(QStringLiteral("alpha"), m_root + QStringLiteral("/link")));
    QVERIFY(makeLink(QStringLiteral("nowhere"), m_root + QStringLiteral("/dangling")));
}

void TestDirList::cleanup()
{
    m_tree.reset();
}

void TestDirList::openRowByDoubleClick(DirList& list, const QString& text)
{
    const std::optional<QModelIndex> item = rowNamed(list, text);
    QVERIFY2(item, qPrintable(text));
    // visualRect() answers in viewport coordinates, so the click has to go to the viewport and not
    // to the list itself.
    const QRect rect = list.visualRect(*item);
    doubleClick(list.viewport(), rect.center());
}

void TestDirList::listsAncestorsThenSubdirectories()
{
    DirList list;
    QVERIFY(list.setPath(bytes(m_root)));
    QCOMPARE(list.Path(), bytes(m_root));

    // The path comes first, one row for each component. With a root of /tmp/x the rows start "/",
    // "tmp", "x", so the current row is 3 - 1 = 2; it is computed before the subdirectories are
    // appended.
    QStringList expected { QStringLiteral("/") };
    expected += m_root.split(u'/', Qt::SkipEmptyParts);
    const int current = static_cast<int>(expected.size()) - 1;
    // Case-insensitive order; the link to a directory is one; hidden, files and dangling links are not.
    expected += { QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("gamma"),
        QStringLiteral("link") };
    QCOMPARE(rows(list), expected);
    QCOMPARE(list.currentRow(), current);
    QVERIFY(list.selectionModel()->isSelected(list.model()->index(current, 0)));
    QCOMPARE(list.selectionModel()->selectedIndexes().size(), 1);
}

void TestDirList::opensARow_data()
{
    QTest::addColumn<int>("key"); // 0: a double-click
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("double-click") << 0 << Qt::KeyboardModifiers();
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    // Qt marks keys of the keypad with KeypadModifier, so the list must not insist on a key press
    // without modifiers.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void TestDirList::opensARow()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    DirList list;
    QVERIFY(list.setPath(bytes(m_root)));
    QSignalSpy changed(&list, &DirList::pathChanged);
    if (key == 0) {
        openRowByDoubleClick(list, QStringLiteral("Beta"));
    } else {
        // Making a row current must not open it: the single signal expected below has to come from
        // the key press.
        list.setCurrentIndex(*rowNamed(list, QStringLiteral("Beta")));
        QTest::keyClick(&list, Qt::Key(key), modifiers);
    }

    const QString beta = m_root + QStringLiteral("/Beta");
    QCOMPARE(list.Path(), bytes(beta));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toByteArray(), bytes(beta));
    QCOMPARE(list.currentIndex().data().toString(), QStringLiteral("Beta"));
}

void TestDirList::opensAnAncestor()
{
    DirList list;
    QVERIFY(list.setPath(bytes(m_root + QStringLiteral("/alpha/inner"))));
    QSignalSpy changed(&list, &DirList::pathChanged);
    // The row "alpha" stands above the current one here, as part of the path. Opening it goes up a
    // level, and "inner", the sole subdirectory of alpha, becomes the last row.
    openRowByDoubleClick(list, QStringLiteral("alpha"));

    QCOMPARE(list.Path(), bytes(m_root + QStringLiteral("/alpha")));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(rows(list).last(), QStringLiteral("inner"));
}

void TestDirList::samePathChangesNothing_data()
{
    // Text appended to m_root for the second setPath(). With /tmp/x the last row gives
    // /tmp/x/./alpha/.., which is /tmp/x again once the dots are resolved.
    QTest::addColumn<QString>("again");
    QTest::newRow("as it is") << QString();
    QTest::newRow("with a separator at the end") << QStringLiteral("/");
    QTest::newRow("with dots") << QStringLiteral("/./alpha/..");
}

void TestDirList::samePathChangesNothing()
{
    QFETCH(QString, again);

    DirList list;
    QVERIFY(list.setPath(bytes(m_root)));
    QSignalSpy changed(&list, &DirList::pathChanged);
    QVERIFY(list.setPath(bytes(m_root + again)));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(list.Path(), bytes(m_root));

    // Opening the current directory's own row is the same path again.
    openRowByDoubleClick(list, QDir(m_root).dirName());
    QCOMPARE(changed.size(), 0);
}

void TestDirList::refusesWhatCannotBeListed_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("vanished") << QStringLiteral("gamma");
    QTest::newRow("never there") << QStringLiteral("missing");
    QTest::newRow("a file") << QStringLiteral("file.txt");
    QTest::newRow("below a file") << QStringLiteral("file.txt/sub");
    QTest::newRow("a dangling link") << QStringLiteral("dangling");
    QTest::newRow("empty") << QString();
}

void TestDirList::refusesWhatCannotBeListed()
{
    QFETCH(QString, target);

    DirList list;
    QVERIFY(list.setPath(bytes(m_root + QStringLiteral("/alpha"))));
    const QStringList before = rows(list);
    // Removed after the list was filled, so the row "vanished" asks for a directory that existed a
    // moment ago. The list stands in alpha and shows no gamma, so its rows should stay as they
    // were.
    QVERIFY(QDir(m_root + QStringLiteral("/gamma")).removeRecursively());
    QSignalSpy changed(&list, &DirList::pathChanged);

    // An empty target is passed as an empty path; joined to m_root it would name the root of the
    // tree, which can be listed.
    QVERIFY(!list.setPath(bytes(target.isEmpty() ? target : m_root + u'/' + target)));
    QCOMPARE(list.Path(), bytes(m_root + QStringLiteral("/alpha")));
    QCOMPARE(rows(list), before);
    QCOMPARE(changed.size(), 0);
    // Still usable.
    QVERIFY(list.setPath(bytes(m_root)));
    QCOMPARE(changed.size(), 1);
}

void TestDirList::refusesAnUnreadableDirectory()
{
    const QString locked = m_root + QStringLiteral("/locked");
    QVERIFY(makeDir(locked));
    // Group and others get the right to enter the tree. Without it another user would already be
    // stopped at m_root, and the refusal would say nothing about "locked".
    QVERIFY(QFile::setPermissions(m_root,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
            | QFile::ReadGroup | QFile::ExeGroup));
    QVERIFY(chmod(QFile::encodeName(locked).constData(), 0) == 0);

    DirList list;
    QVERIFY(list.setPath(bytes(m_root)));
    QSignalSpy changed(&list, &DirList::pathChanged);
    {
        // Limited to this block, so that the chmod() after it runs with the rights of the
        // directory's owner again.
        AsUnprivilegedUser unprivileged;
        if (!unprivileged.holds())
            QSKIP("This process can neither act as an unprivileged user nor is it one");
        // The refusal proves something only if the parent can be opened and "locked" can't, so
        // both are tried before setPath().
        if (!canOpenDirectory(m_root))
            QSKIP("The temporary folder cannot be reached by an unprivileged user here");
        if (canOpenDirectory(locked))
            QSKIP("This process reads directories whatever their mode bits");
        QVERIFY(!list.setPath(bytes(locked)));
    }
    QVERIFY(chmod(QFile::encodeName(locked).constData(), 0700) == 0);
    QCOMPARE(list.Path(), bytes(m_root));
    QCOMPARE(changed.size(), 0);
}

void TestDirList::rootKeepsItsSeparator()
{
    DirList list;
    QVERIFY(list.setPath(bytes(m_root)));
    // A cleaned path has no separator at its end, except for the root, which is nothing but its
    // separator.
    QVERIFY(list.setPath(bytes(QStringLiteral("//"))));
    QCOMPARE(list.Path(), QByteArray("/"));
    QCOMPARE(list.model()->index(0, 0).data().toString(), QStringLiteral("/"));
    QCOMPARE(list.currentRow(), 0);

    // A subdirectory of the root is "/name", not "//name".
    const QString top = m_root.section(u'/', 1, 1);
    // The first component of m_root: /tmp/x splits at "/" into "", "tmp" and "x", and section 1 is
    // "tmp".
    openRowByDoubleClick(list, top);
    QCOMPARE(list.Path(), bytes(u'/' + top));
}

void TestDirList::vanishedSubdirectoryLeavesTheList()
{
    DirList list;
    QVERIFY(list.setPath(bytes(m_root)));
    QVERIFY(QDir(m_root + QStringLiteral("/gamma")).removeRecursively());
    QSignalSpy changed(&list, &DirList::pathChanged);

    // The row is still there, its directory is not. Opening it must leave the path alone and emit
    // nothing, yet bring the rows up to date.
    openRowByDoubleClick(list, QStringLiteral("gamma"));
    QCOMPARE(list.Path(), bytes(m_root));
    QCOMPARE(changed.size(), 0);
    QVERIFY(!rowNamed(list, QStringLiteral("gamma")));
    QVERIFY(rowNamed(list, QStringLiteral("Beta")));
}

void TestDirList::vanishedCurrentDirectoryMovesUp()
{
    DirList list;
    QVERIFY(list.setPath(bytes(m_root + QStringLiteral("/alpha/inner"))));
    QVERIFY(QDir(m_root + QStringLiteral("/alpha")).removeRecursively());
    QSignalSpy changed(&list, &DirList::pathChanged);

    // The rows are still shown, but the directory above the current one is gone with it.
    openRowByDoubleClick(list, QStringLiteral("alpha"));
    // Both inner and alpha are gone, so the list climbs to the nearest directory that still
    // exists, and announces the move once.
    QCOMPARE(list.Path(), bytes(m_root));
    QCOMPARE(changed.size(), 1);
}

// Widgets need a QApplication, which QTEST_MAIN creates. The moc output is included below because
// the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestDirList)
#include "test_dirlist.moc"
