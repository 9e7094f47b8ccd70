/*
 * Runs the built program as a child process in a prepared environment and judges it by exit
 * status, standard error and standard output. Each data row pairs environment settings with the
 * exact sentence expected; the session's own display variables are stripped first, so only the
 * row's settings decide what the child can reach. One temporary folder serves the runs both as
 * runtime directory and as working directory.
 */
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real program started where it can reach no display: it says so in one
// sentence and ends with status 1, instead of Qt's advice to reinstall and an
// abort; where a later platform reaches its display, it runs and Qt's
// messages about the first are still shown.
class TestDisplayStart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void noDisplay_data();
    void noDisplay();
    void laterPlatformStarts();

private:
    QProcessEnvironment environment(const QStringList& settings) const;

    // Holds no Wayland socket, so the default name "wayland-0", looked up in XDG_RUNTIME_DIR,
    // leads nowhere even when the tests run inside a Wayland session.
    QTemporaryDir m_runtime;
};

void TestDisplayStart::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    // A runtime directory must be open to its owner alone (0700). Qt warns on standard error about
    // other modes, and noDisplay compares that output in full.
    QVERIFY(QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// The environment of a desktop session with no display variable, then settings ("NAME=value").
QProcessEnvironment TestDisplayStart::environment(const QStringList& settings) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The two logging variables go as well, since they could silence or reshape the messages the
    // tests read.
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
             "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "QT_LOGGING_RULES", "QT_MESSAGE_PATTERN" })
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    // Split at the first '=' only, so a value may itself contain one. Inserted after the removals,
    // a setting wins over the session's value.
    for (const QString& setting : settings)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    return env;
}

// An X display number that nothing serves: no socket and no lock file.
static QString freeXDisplay()
{
    // Counts up until both files are absent: ":917", or ":918" if 917 has a socket or a lock. The
    // number is not reserved, only unused when looked at.
    for (int number = 917;; ++number) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
            && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return QStringLiteral(":%1").arg(number);
    }
}

static bool waylandInstalled()
{
    // A missing platforms folder gives an empty list and so counts as not installed.
    return QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"))
               .entryList({ QStringLiteral("libqwayland*") })
               .size()
        > 0;
}

void TestDisplayStart::noDisplay_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<bool>("needsWayland");
    QTest::addColumn<QString>("said");

    const QString x = freeXDisplay();
    const QString start = QStringLiteral("Verrowin needs a graphical display and could not reach ");
    QTest::newRow("no DISPLAY") << QStringList() << false
                                << start + QStringLiteral("an X display (DISPLAY is not set).");
    QTest::newRow("X server not there") << QStringList { QStringLiteral("DISPLAY=") + x } << false
                                        << start + QStringLiteral("the X display \"%1\".").arg(x);
    QTest::newRow("Wayland compositor not there") << QStringList {
        QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("WAYLAND_DISPLAY=verrowin-none")
    } << true << start + QStringLiteral("the Wayland display \"verrowin-none\".");
    // No platform is named here, only the session type; the expected sentence lists both displays,
    // each with its unset variable.
    QTest::newRow("Wayland session, neither there")
        << QStringList { QStringLiteral("XDG_SESSION_TYPE=wayland") } << true
        << start
            + QStringLiteral("the Wayland display \"wayland-0\" (WAYLAND_DISPLAY is not set) or an X display "
                             "(DISPLAY is not set).");
    QTest::newRow("both named, neither there")
        << QStringList { QStringLiteral("QT_QPA_PLATFORM=wayland;xcb"),
               QStringLiteral("WAYLAND_DISPLAY=verrowin-none"), QStringLiteral("DISPLAY=") + x }
        << true
        << start + QStringLiteral("the Wayland display \"verrowin-none\" or the X display \"%1\".").arg(x);
}

void TestDisplayStart::noDisplay()
{
    QFETCH(QStringList, settings);
    QFETCH(bool, needsWayland);
    QFETCH(QString, said);
    if (needsWayland && !waylandInstalled())
        QSKIP("Qt's Wayland platform (qt6-wayland) is not installed");

    QProcess program;
    program.setProcessEnvironment(environment(settings));
    program.setWorkingDirectory(m_runtime.path());
    program.start(QStringLiteral(VERROWIN_PROGRAM), {});
    // False on a timeout or a failed start, so the exit values below are read only from a run that
    // ended.
    QVERIFY(program.waitForFinished(20000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit); // no abort
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), said + u'\n');
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

void TestDisplayStart::laterPlatformStarts()
{
    QProcess program;
    // The offscreen platform needs no display, so the start succeeds once Wayland has failed.
    program.setProcessEnvironment(environment({ QStringLiteral("QT_QPA_PLATFORM=wayland;offscreen"),
        QStringLiteral("WAYLAND_DISPLAY=verrowin-none") }));
    program.setWorkingDirectory(m_runtime.path());
    program.start(QStringLiteral(VERROWIN_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    QByteArray said;
    // Each read drains the pipe, so the pieces are gathered in said; a message arriving in two
    // parts is still found.
    QTRY_VERIFY_WITH_TIMEOUT(
        (said += program.readAllStandardError()).contains("platform plugin \"wayland\""), 20000);
    QCOMPARE(program.state(), QProcess::Running);
    // Nothing would close the window of the running program; waiting afterwards lets the process
    // end before its QProcess is destroyed.
    program.kill();
    program.waitForFinished();
}

// Without a GUI application, the test itself can run where there is no display.
QTEST_GUILESS_MAIN(TestDisplayStart)
#include "test_displaystart.moc"
