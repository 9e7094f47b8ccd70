// Starting the outside player from the file list, with fake players on PATH
// that record the arguments they were given.

#include "filelist.h"
#include "formfixture.h"
#include "player.h"

#include <QCheckBox>
#include <QFileDevice>
#include <QTemporaryDir>
#include <QTest>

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

    QTemporaryDir bin_;
    QTemporaryDir music_;
    QByteArray oldPath_;
    QString startDir_;
    std::unique_ptr<Form1> form_;
};

void TestPlayerLaunch::initTestCase()
{
    QVERIFY(bin_.isValid() && music_.isValid());
    for (const char* name : { "winamp", "zdspc" }) {
        const QString script = QDir(bin_.path()).filePath(QLatin1String(name));
        const QByteArray text = "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" + QFile::encodeName(script)
            + ".args.tmp\"\nmv \"" + QFile::encodeName(script) + ".args.tmp\" \"" + QFile::encodeName(script)
            + ".args\"\n";
        QVERIFY(WriteFile(script, text));
        QVERIFY(QFile::setPermissions(
            script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    oldPath_ = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin_.path()) + ':' + oldPath_);
}

void TestPlayerLaunch::cleanupTestCase()
{
    qputenv("PATH", oldPath_);
}

void TestPlayerLaunch::init()
{
    startDir_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(music_.path()));
    form_ = std::make_unique<Form1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void TestPlayerLaunch::cleanup()
{
    form_.reset();
    SetProcessStarter({});
    for (const char* name : { "winamp.args", "zdspc.args" })
        QFile::remove(QDir(bin_.path()).filePath(QLatin1String(name)));
    QDir::setCurrent(startDir_);
}

QString TestPlayerLaunch::put(const QString& name)
{
    const QString path = QDir(music_.path()).filePath(name);
    if (!WriteFile(path, SpcBytes('1', 60)))
        qFatal("cannot write the fixture");
    Control<FileList>(*form_, "file1")->refresh();
    return path;
}

QStringList TestPlayerLaunch::recorded(const char* player) const
{
    const QByteArray bytes
        = ReadFile(QDir(bin_.path()).filePath(QLatin1String(player) + QStringLiteral(".args")));
    QStringList arguments;
    for (const QByteArray& argument : bytes.split('\0').mid(0, bytes.count('\0')))
        arguments << QFile::decodeName(argument);
    return arguments;
}

void TestPlayerLaunch::doubleClickStartsTheChosenPlayer()
{
    const QString path = put(QStringLiteral("song.spc"));
    auto* file1 = Control<FileList>(*form_, "file1");

    QVERIFY(ClickEntry(file1, QStringLiteral("song.spc"), true));
    QTRY_COMPARE_WITH_TIMEOUT(recorded("winamp"), QStringList { path }, 10000);

    QTest::mouseClick(Control<QCheckBox>(*form_, "Check3"), Qt::LeftButton);
    QVERIFY(!Control<QCheckBox>(*form_, "Check2")->isChecked());
    QVERIFY(ClickEntry(file1, QStringLiteral("song.spc"), true));
    QTRY_COMPARE_WITH_TIMEOUT(recorded("zdspc"), QStringList { path }, 10000);

    QTest::mouseClick(Control<QCheckBox>(*form_, "Check2"), Qt::LeftButton);
    QVERIFY(!Control<QCheckBox>(*form_, "Check3")->isChecked());
}

void TestPlayerLaunch::returnStartsItToo()
{
    QStringList started;
    SetProcessStarter([&](const QString& program, const QStringList& arguments) {
        started << QFileInfo(program).fileName() + QLatin1Char(' ') + arguments.join(QLatin1Char('|'));
        return true;
    });
    const QString path = put(QStringLiteral("song.spc"));
    auto* file1 = Control<FileList>(*form_, "file1");
    QVERIFY(ClickEntry(file1, QStringLiteral("song.spc")));
    file1->setFocus();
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
    SetProcessStarter([&](const QString&, const QStringList&) { return ++starts, true; });
    put(QStringLiteral("song.spc"));
    QTest::mouseClick(Control<QCheckBox>(*form_, "Check2"), Qt::LeftButton); // clears it
    QVERIFY(!Control<QCheckBox>(*form_, "Check2")->isChecked());
    QVERIFY(!Control<QCheckBox>(*form_, "Check3")->isChecked());
    auto* file1 = Control<FileList>(*form_, "file1");
    QVERIFY(ClickEntry(file1, QStringLiteral("song.spc"), true));
    QTest::keyClick(file1, Qt::Key_Return);
    QCOMPARE(starts, 0);
}

void TestPlayerLaunch::oddPathArrivesAsOneArgument()
{
    const QString name = QStringLiteral("Mario & \"Luigi\" $HOME `id`; caf\u00e9 \u65e5\u672c.spc");
    const QString path = put(name);
    QVERIFY(ClickEntry(Control<FileList>(*form_, "file1"), name, true));
    QTRY_COMPARE_WITH_TIMEOUT(recorded("winamp"), QStringList { path }, 10000);
}

QTEST_MAIN(TestPlayerLaunch)
#include "test_player_launch.moc"
