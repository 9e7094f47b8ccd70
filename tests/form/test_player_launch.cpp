// Starting the outside player from the file list, with fake players on PATH
// that record the arguments they were given.

#include "browser/filelist.h"
#include "formfixture.h"
#include "player.h"

#include <QCheckBox>
#include <QFileDevice>
#include <QTemporaryDir>
#include <QTest>

// The fake players and the PATH that leads to them are set up once for the whole class. Each test
// gets a fresh window, and cleanup() deletes the recorded arguments, so that no test reads those
// of the one before.
class TestPlayerLaunch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void doubleClickStartsTheChosenPlayer();
    void returnStartsItToo();
    void noPlayerChosenStartsNothing();
    void oddPathArrivesAsOneArgument();

private:
    QString put(const QString& name);
    QStringList recorded(const char* player) const;

    QTemporaryDir m_bin;
    QTemporaryDir m_music;
    QByteArray m_oldPath;
    QString m_startDir;
    std::unique_ptr<Form1> m_form;
};

void TestPlayerLaunch::initTestCase()
{
    QVERIFY(m_bin.isValid() && m_music.isValid());
    for (const char* name : { "winamp", "zdspc" }) {
        const QString script = QDir(m_bin.path()).filePath(QLatin1String(name));
        // Each argument is written with a NUL behind it, the one byte that an argument cannot
        // hold, so blanks and line breaks in a path survive. The text goes to a .tmp file first
        // and is then renamed, so that a test polling for the .args file never sees it half
        // written.
        const QByteArray text = "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" + QFile::encodeName(script)
            + ".args.tmp\"\nmv \"" + QFile::encodeName(script) + ".args.tmp\" \"" + QFile::encodeName(script)
            + ".args\"\n";
        QVERIFY(writeFile(script, text));
        QVERIFY(QFile::setPermissions(
            script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    m_oldPath = qgetenv("PATH");
    // The fake players come first and so hide a real program of the same name; the old PATH stays
    // behind them because the scripts need mv.
    qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_oldPath);
}

void TestPlayerLaunch::cleanupTestCase()
{
    qputenv("PATH", m_oldPath);
}

void TestPlayerLaunch::init()
{
    m_startDir = QDir::currentPath();
    // The directory changes before the window is created, as its file list is expected to show
    // m_music, where put() writes.
    QVERIFY(QDir::setCurrent(m_music.path()));
    m_form = std::make_unique<Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestPlayerLaunch::cleanup()
{
    // The window goes first. A starter installed by a test refers to locals of that test function,
    // which are gone by now, so nothing may start a player through it any more.
    m_form.reset();
    setProcessStarter({});
    for (const char* name : { "winamp.args", "zdspc.args" })
        QFile::remove(QDir(m_bin.path()).filePath(QLatin1String(name)));
    QDir::setCurrent(m_startDir);
}

QString TestPlayerLaunch::put(const QString& name)
{
    const QString path = QDir(m_music.path()).filePath(name);
    // QVERIFY returns without a value and so cannot be used in a function that returns one.
    if (!writeFile(path, spcBytes('1', 60)))
        qFatal("cannot write the fixture");
    control<FileList>(*m_form, "file1")->refresh();
    return path;
}

QStringList TestPlayerLaunch::recorded(const char* player) const
{
    const QByteArray bytes
        = readFile(QDir(m_bin.path()).filePath(QLatin1String(player) + QStringLiteral(".args")));
    QStringList arguments;
    // "a\0b\0" splits into "a", "b" and an empty rest; two NULs are counted, so two pieces are
    // kept. No bytes give an empty list, which is what the polling tests see until the script is
    // done.
    for (const QByteArray& argument : bytes.split('\0').mid(0, bytes.count('\0')))
        arguments << QFile::decodeName(argument);
    return arguments;
}

void TestPlayerLaunch::doubleClickStartsTheChosenPlayer()
{
    const QString path = put(QStringLiteral("song.spc"));
    auto* file1 = control<FileList>(*m_form, "file1");

    QVERIFY(clickEntry(file1, QStringLiteral("song.spc"), true));
    // The player is a separate process, so its record turns up some time after the click.
    QTRY_COMPARE_WITH_TIMEOUT(recorded("winamp"), QStringList { path }, 10000);

    // Checking one player clears the other, here and on the way back below.
    QTest::mouseClick(control<QCheckBox>(*m_form, "Check3"), Qt::LeftButton);
    QVERIFY(!control<QCheckBox>(*m_form, "Check2")->isChecked());
    QVERIFY(clickEntry(file1, QStringLiteral("song.spc"), true));
    QTRY_COMPARE_WITH_TIMEOUT(recorded("zdspc"), QStringList { path }, 10000);

    QTest::mouseClick(control<QCheckBox>(*m_form, "Check2"), Qt::LeftButton);
    QVERIFY(!control<QCheckBox>(*m_form, "Check3")->isChecked());
}

void TestPlayerLaunch::returnStartsItToo()
{
    QStringList started;
    // Catching the start inside the process lets the test compare at once, with no script to wait
    // for. Arguments are joined with '|', so a second one would show up in the comparison.
    setProcessStarter([&](const QByteArray& program, const QList<QByteArray>& arguments) {
        started << QFileInfo(QFile::decodeName(program)).fileName() + QLatin1Char(' ')
                + QFile::decodeName(arguments.join('|'));
        return true;
    });
    const QString path = put(QStringLiteral("song.spc"));
    auto* file1 = control<FileList>(*m_form, "file1");
    QVERIFY(clickEntry(file1, QStringLiteral("song.spc")));
    file1->setFocus();
    // Other keys must leave the player alone, although the entry is selected and the list has the
    // focus.
    for (const Qt::Key key : { Qt::Key_Space, Qt::Key_A, Qt::Key_Escape })
        QTest::keyClick(file1, key);
    QCOMPARE(started, QStringList());
    QTest::keyClick(file1, Qt::Key_Return);
    QTest::keyClick(file1, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(started, (QStringList { QStringLiteral("winamp ") + path, QStringLiteral("winamp ") + path }));
}

void TestPlayerLaunch::noPlayerChosenStartsNothing()
{
    int starts = 0;
    // Counts the call and reports success.
    setProcessStarter([&](const QByteArray&, const QList<QByteArray>&) { return ++starts, true; });
    put(QStringLiteral("song.spc"));
    QTest::mouseClick(control<QCheckBox>(*m_form, "Check2"), Qt::LeftButton); // clears it
    QVERIFY(!control<QCheckBox>(*m_form, "Check2")->isChecked());
    QVERIFY(!control<QCheckBox>(*m_form, "Check3")->isChecked());
    auto* file1 = control<FileList>(*m_form, "file1");
    QVERIFY(clickEntry(file1, QStringLiteral("song.spc"), true));
    QTest::keyClick(file1, Qt::Key_Return);
    QCOMPARE(starts, 0);
}

void TestPlayerLaunch::oddPathArrivesAsOneArgument()
{
    // Blanks, quotes, &, $HOME, backquotes and the semicolon would be split or expanded if the
    // path went through a shell; the last letters test the encoding of file names.
    const QString name = QStringLiteral("Mario & \"Luigi\" $HOME `id`; caf\u00e9 \u65e5\u672c.spc");
    const QString path = put(name);
    QVERIFY(clickEntry(control<FileList>(*m_form, "file1"), name, true));
    QTRY_COMPARE_WITH_TIMEOUT(recorded("winamp"), QStringList { path }, 10000);
}

QTEST_MAIN(TestPlayerLaunch)
#include "test_player_launch.moc"
