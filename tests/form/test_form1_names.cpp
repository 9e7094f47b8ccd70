// Every kind of file and folder name, valid UTF-8 or not, control
// characters and all, through the whole road of the window: listed, chosen
// with a click, read, saved with an edit and handed to the player, checked
// against the bytes on the disk. And how the lists show such names: one line
// to a row, long names whole in a tooltip.

#include "browser/dirlist.h"
#include "browser/dirscan.h"
#include "browser/filelist.h"
#include "browser/filelistmodel.h"
#include "formfixture.h"

#include <QFileDevice>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QToolTip>

#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The names, by the bytes the file system holds, and the text each shows as.
struct Name {
    const char* row;
    QByteArray bytes;
    QString shown;
};
const Name Names[] = {
    { "plain ASCII", QByteArrayLiteral("song.spc"), QStringLiteral("song.spc") },
    { "UTF-8 with an accent", QByteArrayLiteral("Pok\xc3\xa9mon.spc"), QStringLiteral("Pok\u00e9mon.spc") },
    { "a Latin-1 byte", QByteArrayLiteral("Pok\xe9mon.spc"), QStringLiteral("Pok\u00e9mon.spc") },
    { "CP437 bytes", QByteArrayLiteral("\x82\x8a.spc"), QStringLiteral("\u0082\u008a.spc") },
    { "a lone continuation byte", QByteArrayLiteral("a\x80z.spc"), QStringLiteral("a\u0080z.spc") },
    { "an overlong sequence", QByteArrayLiteral("\xc0\xaf.spc"), QStringLiteral("\u00c0\u00af.spc") },
    { "U+FFFD itself", QByteArrayLiteral("\xef\xbf\xbd.spc"), QStringLiteral("\ufffd.spc") },
    { "the byte that decodes as U+FFFD", QByteArrayLiteral("\xe9.spc"), QStringLiteral("\u00e9.spc") },
    // Control characters show as their control pictures.
    { "a carriage return", QByteArrayLiteral("cr\rx.spc"), QStringLiteral("cr\u240dx.spc") },
    { "a newline", QByteArrayLiteral("new\nline.spc"), QStringLiteral("new\u240aline.spc") },
    { "a tab and DEL", QByteArrayLiteral("tab\t\x7f.spc"), QStringLiteral("tab\u2409\u2421.spc") },
    { "escape after a Latin-1 byte", QByteArrayLiteral("\xe9\x1b.spc"), QStringLiteral("\u00e9\u241b.spc") },
    { "a line separator", QByteArrayLiteral("line\xe2\x80\xa8sep.spc"), QStringLiteral("line\u2424sep.spc") },
};

bool writeBytes(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    return close(fd) == 0 && ok;
}

QByteArray readBytes(const QByteArray& path)
{
    QByteArray bytes;
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, got);
    close(fd);
    return bytes;
}

// Removes a tree by its bytes (QTemporaryDir goes by text, and so misses
// names that are not UTF-8).
void removeTree(const QByteArray& root)
{
    nftw(
        root.constData(),
        [](const char* path, const struct stat*, int, FTW*) { return remove(path) == 0 ? 0 : -1; }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// A file of its own for each name: its own title and length.
QByteArray fileFor(int index)
{
    return spcBytes('1', static_cast<qint16>(61 + index), "Title " + QByteArray::number(index));
}

// The row of the list view that holds the name's bytes.
QModelIndex rowWithBytes(QAbstractItemView* view, int role, const QByteArray& bytes)
{
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        if (index.data(role).toByteArray() == bytes)
            return index;
    }
    return {};
}

// Whether font, or a font the system falls back to, draws a letter of its
// own for every character of text (glyph 0 is a font's box for a missing one).
bool drawsEveryCharacter(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0)
                return false;
        }
    }
    return true;
}

void click(QAbstractItemView* view, const QModelIndex& index, bool twice = false)
{
    view->scrollTo(index);
    const QPoint centre = view->visualRect(index).center();
    if (twice)
        doubleClick(view->viewport(), centre);
    else
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
}
} // namespace

class TestForm1Names : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void wholeRoad_data();
    void wholeRoad();
    void entersAFolderWhoseNameIsNotUtf8();
    void startsInAFolderWhoseNameIsNotUtf8();
    void everyRowIsOneLine();
    void longFileNameShowsWholeAsTooltip();

private:
    QTemporaryDir m_bin;
    QByteArray m_record; // what the fake player writes its argument to
    QByteArray m_oldPath;
    QByteArray m_startDir;
    std::unique_ptr<QTemporaryDir> m_music;
    QByteArray m_here; // the music folder as the system reports it
};

void TestForm1Names::initTestCase()
{
    QVERIFY(m_bin.isValid());
    const QString script = QDir(m_bin.path()).filePath(QStringLiteral("winamp"));
    m_record = QFile::encodeName(script) + ".arg";
    // The argument's bytes, written whole and then renamed into place, so that
    // a half-written record is never read.
    const QByteArray text = "#!/bin/sh\nprintf '%s' \"$1\" > \"" + m_record + ".tmp\" && mv \"" + m_record
        + ".tmp\" \"" + m_record + "\"\n";
    QVERIFY(writeFile(script, text));
    QVERIFY(QFile::setPermissions(
        script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    m_oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_oldPath);
    m_startDir = workingDirectory();
}

void TestForm1Names::cleanupTestCase()
{
    qputenv("PATH", m_oldPath);
}

void TestForm1Names::init()
{
    m_music = std::make_unique<QTemporaryDir>();
    QVERIFY(m_music->isValid());
    m_music->setAutoRemove(false);
    QVERIFY(chdir(QFile::encodeName(m_music->path()).constData()) == 0);
    m_here = workingDirectory();
    for (int i = 0; i < int(std::size(Names)); ++i)
        QVERIFY(writeBytes(childPath(m_here, Names[i].bytes), fileFor(i)));
    unlink(m_record.constData());
}

void TestForm1Names::cleanup()
{
    QVERIFY(chdir(m_startDir.constData()) == 0);
    removeTree(QFile::encodeName(m_music->path()));
    m_music.reset();
}

void TestForm1Names::wholeRoad_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(Names)); ++i)
        QTest::newRow(Names[i].row) << i;
}

void TestForm1Names::wholeRoad()
{
    QFETCH(int, index);
    const Name& name = Names[index];
    const QByteArray path = childPath(m_here, name.bytes);

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* file1 = control<FileList>(form, "file1");

    // Listed once, as its own row, showing its text: every name is a row.
    QCOMPARE(file1->model()->rowCount(), int(std::size(Names)));
    const QModelIndex row = rowWithBytes(file1, FileListModel::NameRole, name.bytes);
    QVERIFY(row.isValid());
    QCOMPARE(row.data().toString(), name.shown);

    click(file1, row);
    QCOMPARE(file1->FileName(), name.bytes);
    QCOMPARE(form.SelectedPath(), path);
    QCOMPARE(control<QLineEdit>(form, "Text1")->text(), QStringLiteral("Title ") + QString::number(index));
    QCOMPARE(control<QLineEdit>(form, "Text7")->text(), QStringLiteral("1"));
    QCOMPARE(control<QLineEdit>(form, "Text8")->text(), QString::number(1 + index));

    auto* title = control<QLineEdit>(form, "Text1");
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Edited"));
    QTest::mouseClick(control<QPushButton>(form, "Command3"), Qt::LeftButton);

    // The right file has the edit; every other file is as it was.
    QByteArray expected = fileFor(index);
    expected.replace(48, 20, QByteArray("Edited").leftJustified(20, ' '));
    expected.replace(172, 4, QByteArray(4, '\0')); // fade off
    for (int i = 0; i < int(std::size(Names)); ++i) {
        const QByteArray bytes = readBytes(childPath(m_here, Names[i].bytes));
        if (i == index)
            QCOMPARE(bytes, expected);
        else
            QVERIFY2(bytes == fileFor(i), Names[i].row);
    }

    // The player gets the path's exact bytes as its one argument.
    click(file1, row, true);
    QTRY_VERIFY_WITH_TIMEOUT(access(m_record.constData(), F_OK) == 0, 5000);
    QCOMPARE(readBytes(m_record), path);
}

void TestForm1Names::entersAFolderWhoseNameIsNotUtf8()
{
    // Two folders that show alike: "Music" with the byte E9, and "Music" with U+FFFD.
    const QByteArray latin1 = childPath(m_here, "Music\xe9");
    const QByteArray replacement = childPath(m_here, "Music\xef\xbf\xbd");
    QVERIFY(mkdir(latin1.constData(), 0755) == 0 && mkdir(replacement.constData(), 0755) == 0);
    QVERIFY(writeBytes(latin1 + "/\xe9.spc", spcBytes('1', 5, "In Latin-1")));
    QVERIFY(writeBytes(replacement + "/other.spc", spcBytes('1', 7, "In U+FFFD")));

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* dir1 = control<DirList>(form, "Dir1");
    auto* file1 = control<FileList>(form, "file1");
    const QModelIndex folder = rowWithBytes(dir1, DirList::PathRole, latin1);
    QVERIFY(folder.isValid());
    QCOMPARE(folder.data().toString(), QStringLiteral("Music\u00e9"));
    click(dir1, folder, true);

    QCOMPARE(dir1->Path(), latin1);
    QCOMPARE(file1->Path(), latin1);
    QCOMPARE(file1->model()->rowCount(), 1);
    click(file1, file1->model()->index(0, 0));
    QCOMPARE(form.SelectedPath(), latin1 + "/\xe9.spc");
    QCOMPARE(control<QLineEdit>(form, "Text1")->text(), QStringLiteral("In Latin-1"));
}

void TestForm1Names::startsInAFolderWhoseNameIsNotUtf8()
{
    const QByteArray folder = childPath(m_here, "\xff\xfe \x82");
    QVERIFY(mkdir(folder.constData(), 0755) == 0);
    QVERIFY(mkdir((folder + "/sub\xe9").constData(), 0755) == 0);
    QVERIFY(writeBytes(folder + "/a\xe9.spc", spcBytes('1', 5, "Started here")));
    QVERIFY(chdir(folder.constData()) == 0);

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* dir1 = control<DirList>(form, "Dir1");
    auto* file1 = control<FileList>(form, "file1");
    QCOMPARE(dir1->Path(), folder);
    QCOMPARE(file1->Path(), folder);
    QVERIFY(rowWithBytes(dir1, DirList::PathRole, folder + "/sub\xe9").isValid());
    QCOMPARE(file1->model()->rowCount(), 1);
    click(file1, file1->model()->index(0, 0));
    QCOMPARE(form.SelectedPath(), folder + "/a\xe9.spc");
    QCOMPARE(control<QLineEdit>(form, "Text1")->text(), QStringLiteral("Started here"));
}

// Names with line breaks and control characters in both lists: every row is
// as high as a plain one, and no character that breaks or hides is left.
void TestForm1Names::everyRowIsOneLine()
{
    for (const QByteArray& folder : { QByteArray("plain"), QByteArray("fold\ner"), QByteArray("cr\rdir"),
             QByteArray("para\xe2\x80\xa9graph") })
        QVERIFY(mkdir(childPath(m_here, folder).constData(), 0755) == 0);

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto isOneLine = [](const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator
                || c == QChar::ParagraphSeparator)
                return false;
        }
        return true;
    };
    auto* file1 = control<FileList>(form, "file1");
    const int fileRow = file1->visualRect(rowWithBytes(file1, FileListModel::NameRole, "song.spc")).height();
    for (const Name& name : Names) {
        const QModelIndex row = rowWithBytes(file1, FileListModel::NameRole, name.bytes);
        QVERIFY2(isOneLine(row.data().toString()), name.row);
        QCOMPARE(file1->visualRect(row).height(), fileRow);
    }
    // The symbols are drawn as themselves, not as the box for a missing letter.
    QVERIFY(drawsEveryCharacter(QStringLiteral("\u2400\u240a\u240d\u241f\u2421\u2424"), file1->font()));

    auto* dir1 = control<DirList>(form, "Dir1");
    const QModelIndex plain = rowWithBytes(dir1, DirList::PathRole, childPath(m_here, "plain"));
    QVERIFY(plain.isValid());
    for (const auto& [folder, shown] : { std::pair { QByteArray("fold\ner"), QStringLiteral("fold\u240aer") },
             std::pair { QByteArray("cr\rdir"), QStringLiteral("cr\u240ddir") },
             std::pair { QByteArray("para\xe2\x80\xa9graph"), QStringLiteral("para\u2424graph") } }) {
        const QModelIndex row = rowWithBytes(dir1, DirList::PathRole, childPath(m_here, folder));
        QVERIFY(row.isValid());
        QCOMPARE(row.data().toString(), shown);
        QCOMPARE(dir1->visualRect(row).height(), dir1->visualRect(plain).height());
    }
}

// A file name too long for the list is cut, and shows whole as its tooltip,
// as a folder's does; a name that fits has none.
void TestForm1Names::longFileNameShowsWholeAsTooltip()
{
    const QByteArray longName = "Super Mario World 2 - Yoshi's Island (complete soundtrack)\r.spc";
    QVERIFY(writeBytes(childPath(m_here, longName), fileFor(0)));
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* file1 = control<FileList>(form, "file1");
    const auto tooltipOver = [file1](const QModelIndex& row) {
        QToolTip::hideText();
        file1->scrollTo(row);
        const QPoint at = file1->visualRect(row).center();
        QHelpEvent help(QEvent::ToolTip, at, file1->viewport()->mapToGlobal(at));
        QApplication::sendEvent(file1->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tooltipOver(rowWithBytes(file1, FileListModel::NameRole, "song.spc")), QString());
    QCOMPARE(tooltipOver(rowWithBytes(file1, FileListModel::NameRole, longName)),
        QStringLiteral("Super Mario World 2 - Yoshi's Island (complete soundtrack)\u240d.spc"));
}

QTEST_MAIN(TestForm1Names)
#include "test_form1_names.moc"
