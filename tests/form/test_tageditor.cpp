// The tag editor panel driven through its real controls, checked against the
// bytes on disk.

#include "../support/unprivileged.h"
#include "browser/filelist.h"
#include "formfixture.h"
#include "widgets/spinner.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// A test writes its files with put(), chooses one with select(), works the controls and compares
// the file byte by byte. The offsets patched into the expected bytes are those that Save writes:
// the title's 20 bytes at 48 or 78, the length at 169 with its low byte first, and the four bytes
// at 172 that depend on the fade box.
class TestTagEditor : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsTheLengthAsMinutesAndSeconds_data();
    void showsTheLengthAsMinutesAndSeconds();
    void savesWhatThePanelShows();
    void arrowsStopAtTheEndsOfTheirRange();
    void titleFollowsTheLastKnownVersion();
    void clickingTheFileAgainDropsEdits();
    void savesAtMostTwentyLatin1Characters_data();
    void savesAtMostTwentyLatin1Characters();
    void saveWithoutAWritableFileChangesNothing();
    void titleBoxHoldsWhatSaveWrites();
    void listFollowsTheDisk();

private:
    QString put(const char* name, const QByteArray& bytes);
    void select(const char* name);
    void clickArrow(const char* spinner, bool up);
    void save() { QTest::mouseClick(control<QPushButton>(*m_form, "Command3"), Qt::LeftButton); }
    QString text(const char* name) const { return control<QLineEdit>(*m_form, name)->text(); }
    // Spinners count downwards from 0: two minutes stand at -2, and the up arrow, which adds a
    // minute, lowers the value.
    int spinner(const char* name) const { return control<Spinner>(*m_form, name)->value(); }

    std::unique_ptr<StartDirectory> m_dir;
    std::unique_ptr<Form1> m_form;
};

void TestTagEditor::init()
{
    // The directory has to exist before the window, which starts in it.
    m_dir = std::make_unique<StartDirectory>();
    QVERIFY(m_dir->isValid());
    m_form = std::make_unique<Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestTagEditor::cleanup()
{
    // In reverse order, so that the window is gone before the directory it lists is deleted.
    m_form.reset();
    m_dir.reset();
}

QString TestTagEditor::put(const char* name, const QByteArray& bytes)
{
    const QString path = QDir(m_dir->path()).filePath(QLatin1String(name));
    if (!writeFile(path, bytes))
        qFatal("cannot write %s", name);
    // Refreshed by hand, so that select() finds the new entry at once and need not wait for the
    // list to notice the file.
    control<FileList>(*m_form, "file1")->refresh();
    return path;
}

void TestTagEditor::select(const char* name)
{
    // Ends the whole run, since a failed QVERIFY would only leave this helper and let the test go
    // on with the wrong file.
    if (!clickEntry(control<FileList>(*m_form, "file1"), QLatin1String(name)))
        qFatal("%s is not listed", name);
}

void TestTagEditor::clickArrow(const char* name, bool up)
{
    auto* arrows = control<Spinner>(*m_form, name);
    // Clicks in the middle of the width, three pixels inside the top or the bottom edge, and so on
    // the upper or the lower arrow.
    QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, up ? 3 : arrows->height() - 4));
}

void TestTagEditor::showsTheLengthAsMinutesAndSeconds_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<int>("minutesArrows"); // where each spinner then stands
    QTest::addColumn<int>("secondsArrows");
    // Every row first reads a file of 125 seconds (2:05) with the spinners at -2 and -5.
    QTest::newRow("2:05") << 125 << "2"
                          << "5" << -2 << -5;
    // 60 * 60 + 59, the most that both spinners can stand for.
    QTest::newRow("60:59, the longest") << 3659 << "60"
                                        << "59" << -60 << -59;
    // 62 minutes are beyond the spinner's 60, so the boxes show the stored length while both
    // spinners stay where the first file left them.
    QTest::newRow("62:05, too many minutes") << 3725 << "62"
                                             << "5" << -2 << -5;
    QTest::newRow("0:00") << 0 << "0"
                          << "0" << 0 << 0;
    // Zero minutes fit and are taken over, but -30 seconds do not, so only the seconds spinner
    // keeps its old place.
    QTest::newRow("-30 seconds") << -30 << "0"
                                 << "-30" << 0 << -5;
    // The division rounds towards zero: -65 is -1 minute and -5 seconds, and neither fits its
    // spinner.
    QTest::newRow("-1:05, stored as FF BF") << -65 << "-1"
                                            << "-5" << -2 << -5;
    QTest::newRow("stored 0xFFFF") << -1 << "0"
                                   << "-1" << 0 << -5;
}

void TestTagEditor::showsTheLengthAsMinutesAndSeconds()
{
    QFETCH(int, stored);
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(int, minutesArrows);
    QFETCH(int, secondsArrows);
    put("first.spc", spcBytes('1', 125));
    // The length is stored as a signed 16-bit number, so 0xFFFF reads as -1.
    put("second.spc", spcBytes('1', static_cast<qint16>(stored)));

    select("first.spc");
    // Confirms the places that the rows count on for values that do not fit.
    QCOMPARE(spinner("VScroll1"), -2);
    QCOMPARE(spinner("VScroll2"), -5);
    select("second.spc");
    QCOMPARE(text("Text7"), minutes);
    QCOMPARE(text("Text8"), seconds);
    QCOMPARE(spinner("VScroll1"), minutesArrows);
    QCOMPARE(spinner("VScroll2"), secondsArrows);
    // The length to be saved is always what the spinners stand for.
    QCOMPARE(m_form->songLength(), -(minutesArrows * 60 + secondsArrows));
}

void TestTagEditor::savesWhatThePanelShows()
{
    const QByteArray before = spcBytes('1', 125, "Old Title");
    const QString path = put("song.spc", before);
    select("song.spc");
    QCOMPARE(text("Text1"), QStringLiteral("Old Title"));
    QCOMPARE(control<QLabel>(*m_form, "Label4")->text(), QStringLiteral("SPC v0.1"));

    // Unchanged: the length is written back as it was, fade off clears 172..175.
    save();
    QByteArray expected = before;
    expected.replace(172, 4, QByteArray(4, '\0'));
    // The title is padded with blanks to its 20 bytes: nine characters and eleven blanks.
    // Comparing the whole file also shows that Save touches nothing else.
    expected.replace(48, 20, QByteArray("Old Title").leftJustified(20, ' '));
    QCOMPARE(readFile(path), expected);

    // Edited: two minutes more, three seconds less, fade on, a new title.
    for (int i = 0; i < 2; ++i)
        clickArrow("VScroll1", true);
    // Two minutes more and three seconds less turn 2:05 into 4:02.
    for (int i = 0; i < 3; ++i)
        clickArrow("VScroll2", false);
    QCOMPARE(text("Text7"), QStringLiteral("4"));
    QCOMPARE(text("Text8"), QStringLiteral("2"));
    QTest::mouseClick(control<QCheckBox>(*m_form, "Check1"), Qt::LeftButton);
    auto* title = control<QLineEdit>(*m_form, "Text1");
    // With all of it selected, the typed text replaces the old title instead of joining it.
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("New"));
    save();

    // 4 * 60 + 2 = 242 fits in the low byte, so the high byte at 170 is 0. The cast is needed
    // because 242 is more than a signed char holds.
    expected[169] = static_cast<char>(242); // 4:02
    expected[170] = 0;
    expected.replace(172, 4, QByteArray::fromHex("70100000"));
    expected.replace(48, 20, QByteArray("New").leftJustified(20, ' '));
    QCOMPARE(readFile(path), expected);
    QCOMPARE(text("Text1"), QStringLiteral("New")); // no re-read
}

void TestTagEditor::arrowsStopAtTheEndsOfTheirRange()
{
    // 3600 seconds are 60:00, which puts the minute spinner at its limit from the start.
    put("long.spc", spcBytes('1', 3600));
    select("long.spc");
    QCOMPARE(spinner("VScroll1"), -60);
    clickArrow("VScroll1", true);
    QCOMPARE(spinner("VScroll1"), -60);
    QCOMPARE(text("Text7"), QStringLiteral("60"));

    put("none.spc", spcBytes('1', 0));
    select("none.spc");
    // At 0 the down arrows have nowhere to go, so the length cannot become negative by clicking.
    clickArrow("VScroll1", false);
    clickArrow("VScroll2", false);
    QCOMPARE(spinner("VScroll1"), 0);
    QCOMPARE(spinner("VScroll2"), 0);
    QCOMPARE(m_form->songLength(), 0);
}

void TestTagEditor::titleFollowsTheLastKnownVersion()
{
    // The version digit '0' is not one that the panel knows.
    const QByteArray unknown = spcBytes('0', 10);
    QByteArray unknownWithText = unknown;
    // Different letters at the two places a title can have, so that the box tells which one was
    // read.
    unknownWithText.replace(48, 5, "AAAAA");
    unknownWithText.replace(78, 5, "BBBBB");
    const QString other = put("other.spc", unknownWithText);

    // No known digit read yet: no title read, none written.
    select("other.spc");
    // 0 stands for no title position known yet.
    QCOMPARE(m_form->titlePos(), 0);
    QCOMPARE(text("Text1"), QString()); // 20 blanks, shown without them
    QCOMPARE(control<QLabel>(*m_form, "Label4")->text(), QStringLiteral("VER"));
    save();
    QByteArray expected = unknownWithText;
    // The length of 10 seconds is still written, low byte first, and the fade bytes are cleared;
    // the letters at 48 and 78 both stay.
    expected.replace(169, 2, QByteArray::fromHex("0a00"));
    expected.replace(172, 4, QByteArray(4, '\0'));
    QCOMPARE(readFile(other), expected);

    // After a v0.3 file the other file is read and saved at offset 78.
    put("three.spc", spcBytes('3', 10, "Third"));
    select("three.spc");
    // Counted from 1, so 79 is the byte at offset 78.
    QCOMPARE(m_form->titlePos(), 79);
    QCOMPARE(text("Text1"), QStringLiteral("Third"));
    select("other.spc");
    // The unknown digit leaves the position and the version label as the file before set them. The
    // same file is therefore handled differently depending on what was selected earlier.
    QCOMPARE(m_form->titlePos(), 79);
    QCOMPARE(control<QLabel>(*m_form, "Label4")->text(), QStringLiteral("SPC v0.3"));
    QVERIFY(text("Text1").startsWith(QStringLiteral("BBBBB")));
    auto* title = control<QLineEdit>(*m_form, "Text1");
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Moved"));
    save();
    // Only the title at 78 changes; the letters at 48 are still expected from the earlier steps.
    expected.replace(78, 20, QByteArray("Moved").leftJustified(20, ' '));
    QCOMPARE(readFile(other), expected);
    QVERIFY(!control<QLabel>(*m_form, "Label4")->isVisible());
}

void TestTagEditor::clickingTheFileAgainDropsEdits()
{
    put("song.spc", spcBytes('2', 125, "Kept"));
    select("song.spc");
    QTest::mouseClick(control<QCheckBox>(*m_form, "Check1"), Qt::LeftButton);
    QTest::keyClicks(control<QLineEdit>(*m_form, "Text1"), QStringLiteral(" edited"));
    clickArrow("VScroll1", true);
    // Three minutes and five seconds: the arrow click took effect, so there is an edit to drop.
    QCOMPARE(m_form->songLength(), 185);

    // Selecting the entry that is already chosen must read the file again.
    select("song.spc");
    QCOMPARE(text("Text1"), QStringLiteral("Kept"));
    QCOMPARE(text("Text7"), QStringLiteral("2"));
    QCOMPARE(m_form->songLength(), 125);
    // The fade box is no part of what is read, so it keeps the user's setting.
    QVERIFY(control<QCheckBox>(*m_form, "Check1")->isChecked());
}

void TestTagEditor::savesAtMostTwentyLatin1Characters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    // "Donkey Kong Country " with its blank is exactly 20 characters, so the cut falls before the
    // "2".
    QTest::newRow("longer than 20") << QStringLiteral("Donkey Kong Country 2 - Stickerbush")
                                    << QByteArray("Donkey Kong Country ");
    // Each accented letter takes one byte, so 13 characters are followed by 7 blanks.
    QTest::newRow("Latin-1") << QStringLiteral("Caf\u00e9 \u00c5ngstr\u00f6m")
                             << QByteArray("Caf\xe9 \xc5ngstr\xf6m").leftJustified(20, ' ');
    // The last symbol is a surrogate pair, two units of the QString, yet it must become one '?'
    // and not two.
    QTest::newRow("outside Latin-1") << QStringLiteral("\u65e5\u672c \u20ac \U0001F3B5!")
                                     << QByteArray("?? ? ?!").leftJustified(20, ' ');
    // An empty title is stored as blanks, although the file held NULs before.
    QTest::newRow("empty") << QString() << QByteArray(20, ' ');
}

void TestTagEditor::savesAtMostTwentyLatin1Characters()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    // A title of NULs to begin with, so that blanks found afterwards can only come from Save.
    const QString path = put("song.spc", spcBytes('1', 5, QByteArray(20, '\0')));
    select("song.spc");
    QCOMPARE(text("Text1"), QString()); // a title of NULs shows empty
    control<QLineEdit>(*m_form, "Text1")->setText(typed);
    save();
    QCOMPARE(readFile(path).mid(48, 20), stored);
}

void TestTagEditor::saveWithoutAWritableFileChangesNothing()
{
    // Nothing selected: the path names the directory.
    save();
    // Saving must neither create a file nor a folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // Selected, then deleted: Save must not create it again.
    const QString gone = put("gone.spc", spcBytes('1', 125));
    select("gone.spc");
    // Removed while the panel still shows it, and saved right away.
    QVERIFY(QFile::remove(gone));
    save();
    QVERIFY(!QFile::exists(gone));

    // A file that cannot be written (immutable, which holds for root too).
    const QByteArray bytes = spcBytes('1', 125, "Locked");
    const QString locked = put("locked.spc", bytes);
    select("locked.spc");
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Another user has to pass through both folders to reach the file. If they were closed, the
    // save would fail because of them and not because of the file's own permissions.
    for (const QString& folder : { m_dir->path(), QFileInfo(m_dir->path()).path() })
        QVERIFY(AsUnprivilegedUser::openToOthers(QFile::encodeName(folder).constData()));
    // Both edits would change the file, so unchanged bytes prove that nothing was written.
    QTest::mouseClick(control<QCheckBox>(*m_form, "Check1"), Qt::LeftButton);
    control<QLineEdit>(*m_form, "Text1")->setText(QStringLiteral("Changed"));
    {
        // Root may write to a read-only file, so the save has to run without that right. The block
        // keeps this to the save alone; the file is read back after it.
        AsUnprivilegedUser unprivileged;
        if (!unprivileged.holds())
            QSKIP("This process can neither act as an unprivileged user nor is it one");
        save();
    }
    QCOMPARE(readFile(locked), bytes);
}

// The box shows the title without the blanks that pad it, so that text typed
// at its end lands in the title; it takes 20 characters at most, and a
// character that Save cannot write turns into '?' as it comes in.
void TestTagEditor::titleBoxHoldsWhatSaveWrites()
{
    const QString path = put("song.spc", spcBytes('1', 5, QByteArray("Song").leftJustified(20, ' ')));
    select("song.spc");
    auto* title = control<QLineEdit>(*m_form, "Text1");
    QCOMPARE(title->text(), QStringLiteral("Song"));
    save(); // unchanged: the same bytes
    QCOMPARE(readFile(path).mid(48, 20), QByteArray("Song").leftJustified(20, ' '));

    // End goes behind the "g" and not behind 16 blanks, so that the typed text follows the title
    // directly.
    QTest::keyClick(title, Qt::Key_End);
    QTest::keyClicks(title, QStringLiteral(" Remix"));
    save();
    QCOMPARE(readFile(path).mid(48, 20), QByteArray("Song Remix").leftJustified(20, ' '));

    // "Song Remix" has 10 characters, so 10 more fit, " of the Ye", and the rest of the keys are
    // ignored.
    QTest::keyClicks(title, QStringLiteral(" of the Year 1995"));
    QCOMPARE(title->text(), QStringLiteral("Song Remix of the Ye"));

    title->clear();
    QTest::keyClick(title, Qt::Key_A);
    // Sent as a key event with its own text, since there is no key code for this character.
    QTest::sendKeyEvent(QTest::Click, title, Qt::Key_unknown, QStringLiteral("\u65e5"), Qt::NoModifier);
    QTest::keyClick(title, Qt::Key_B);
    QCOMPARE(title->text(), QStringLiteral("a?b"));
    QCOMPARE(title->cursorPosition(), 3);
    title->setCursorPosition(1);
    // Pasted text goes through the same replacement: the pair becomes one '?', the accented letter
    // stays, and the cursor moves from 1 to 3.
    QApplication::clipboard()->setText(QStringLiteral("\U0001F3B5\u00e9"));
    QTest::keySequence(title, QKeySequence::Paste);
    QCOMPARE(title->text(), QStringLiteral("a?\u00e9?b"));
    QCOMPARE(title->cursorPosition(), 3);
}

void TestTagEditor::listFollowsTheDisk()
{
    auto* file1 = control<FileList>(*m_form, "file1");
    // Reads the rows through the model in the order shown, so the comparisons below check the
    // sorting too.
    const auto listed = [file1] {
        QStringList names;
        for (int row = 0; row < file1->model()->rowCount(); ++row)
            names << file1->model()->index(row, 0).data().toString();
        return names;
    };
    const QString a = put("a.spc", spcBytes('1', 1));
    select("a.spc");

    // Added and renamed behind the program's back: listed, the choice kept.
    QVERIFY(writeFile(QDir(m_dir->path()).filePath(QStringLiteral("b.spc")), spcBytes('1', 2)));
    QVERIFY(writeFile(QDir(m_dir->path()).filePath(QStringLiteral("c.txt")), "not a sound file"));
    QTRY_COMPARE(listed(), (QStringList { QStringLiteral("a.spc"), QStringLiteral("b.spc") }));
    // The new name also changes the extension, and .sp2 files must be listed as well, unlike the
    // .txt file.
    QVERIFY(QFile::rename(QDir(m_dir->path()).filePath(QStringLiteral("b.spc")),
        QDir(m_dir->path()).filePath(QStringLiteral("d.sp2"))));
    QTRY_COMPARE(listed(), (QStringList { QStringLiteral("a.spc"), QStringLiteral("d.sp2") }));
    // Rebuilding the rows must not lose the selection.
    QCOMPARE(file1->FileName(), QByteArray("a.spc"));

    // The chosen file removed: no longer listed, and Save does not bring it back.
    QVERIFY(QFile::remove(a));
    QTRY_COMPARE(listed(), QStringList { QStringLiteral("d.sp2") });
    // With the chosen file gone there is no name left, so the save below has nothing to write to.
    QCOMPARE(file1->FileName(), QByteArray());
    save();
    QVERIFY(!QFile::exists(a));
}

QTEST_MAIN(TestTagEditor)
#include "test_tageditor.moc"
