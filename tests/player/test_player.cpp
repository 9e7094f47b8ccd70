#include "player.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The real start is a POSIX one, checked with POSIX calls.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A stand-in player. It records its signal state in <itself>.sig, adds one "x" to <itself>.runs, then
// records its arguments, NUL-separated, in <itself>.args, its working directory in <itself>.cwd and its
// open descriptors in <itself>.fds. The signal state is read first and by the shell itself: the shell
// blocks signals while it waits for a command it runs and clears its mask afterwards. When
// <itself>.hold exists it then waits for <itself>.release (a minute at most), and it ends by creating
// <itself>.done.
const char FakePlayerScript[] = R"(#!/bin/sh
PATH=/usr/bin:/bin
while read -r line; do case $line in Sig*) printf '%s\n' "$line" ;; esac; done < /proc/$$/status > "$0.sig"
printf x >> "$0.runs"
pwd -P > "$0.cwd"
ls -l /proc/$$/fd > "$0.fds"
for a in "$@"; do printf '%s\0' "$a"; done > "$0.part"
mv "$0.part" "$0.args"
if [ -e "$0.hold" ]; then
    n=0
    while [ ! -e "$0.release" ] && [ "$n" -lt 600 ]; do sleep 0.1; n=$((n + 1)); done
fi
: > "$0.done"
)";

const char UnrunnableScript[] = "#!/nonexistent/interpreter\n";

constexpr int ProcessTimeout = 30000; // ms; only ever reached when something is wrong

// A path that a shell would split, expand or run, in UTF-8 and in a byte that is no UTF-8: every byte
// must reach the player as it is.
QByteArray hostilePath()
{
    return QByteArray("/music/Mario & \"Luigi\" $HOME $(id) `id`; 'x' \\ * ? \xc3\xa9 \xe6\x97\xa5 Pok\xe9"
                      "mon.spc");
}

// Whether this process has a child of any kind: running, or ended and not reaped (a zombie).
bool hasChildProcess()
{
    siginfo_t info {};
    return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 || errno != ECHILD;
}

// The value of one "SigXxx:" line of /proc/<pid>/status, as recorded by the fake player.
quint64 signalSet(const QByteArray& status, const char* name)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(QByteArray(name) + ':'))
            return line.mid(qstrlen(name) + 1).trimmed().toULongLong(nullptr, 16);
    }
    return ~quint64(0);
}

bool writeFile(const QString& path, const QByteArray& bytes, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    const auto readWrite = QFile::ReadOwner | QFile::WriteOwner;
    return file.setPermissions(executable ? readWrite | QFile::ExeOwner : readWrite);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void playerCommand_data();
    void playerCommand();

    void findPlayer_data();
    void findPlayer();

    void startPlayerUsesStarter_data();
    void startPlayerUsesStarter();

    void startsPlayerWithPathAsOneArgument_data();
    void startsPlayerWithPathAsOneArgument();
    void returnsWhilePlayerRuns();
    void playerGetsNothingElseOfOurs();
    void playerThatCannotStart_data();
    void playerThatCannotStart();

private:
    // The test's PATH is <bin>/a:<bin>/b; names here are relative to <bin>, such as "a/winamp".
    QString binPath(const QString& name) const { return m_bin->filePath(name); }
    bool install(const QStringList& names, const char* script = FakePlayerScript);

    std::unique_ptr<QTemporaryDir> m_bin;
    QByteArray m_savedPath;
};

void TestPlayer::initTestCase()
{
#ifdef Q_OS_WIN
    QSKIP("The fake players are shell scripts and the lower-case names are not looked up on Windows");
#endif
    m_savedPath = qgetenv("PATH");
}

void TestPlayer::init()
{
    m_bin = std::make_unique<QTemporaryDir>();
    QVERIFY(m_bin->isValid());
    QVERIFY(QDir(m_bin->path()).mkpath(QStringLiteral("a")));
    QVERIFY(QDir(m_bin->path()).mkpath(QStringLiteral("b")));
    qputenv("PATH",
        QFile::encodeName(binPath(QStringLiteral("a")) + QLatin1Char(':') + binPath(QStringLiteral("b"))));
}

void TestPlayer::cleanup()
{
    setProcessStarter({});
    m_bin.reset();
}

void TestPlayer::cleanupTestCase()
{
    qputenv("PATH", m_savedPath);
}

bool TestPlayer::install(const QStringList& names, const char* script)
{
    for (const QString& name : names) {
        if (!writeFile(binPath(name), QByteArray(script), true))
            return false;
    }
    return true;
}

void TestPlayer::playerCommand_data()
{
    QTest::addColumn<Player>("player");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("command");

    QTest::newRow("winamp") << Player::Winamp << QStringLiteral("/music/a.spc")
                            << QStringLiteral("winamp.exe \"/music/a.spc\"");
    QTest::newRow("zdspc") << Player::ZdSpc << QStringLiteral("/music/a.spc")
                           << QStringLiteral("Zdspc.exe \"/music/a.spc\"");
    QTest::newRow("none") << Player::None << QStringLiteral("/music/a.spc") << QString();
    QTest::newRow("blanks") << Player::Winamp << QStringLiteral("/my music/a b .spc")
                            << QStringLiteral("winamp.exe \"/my music/a b .spc\"");
    QTest::newRow("quotes are not escaped") << Player::ZdSpc << QStringLiteral("/music/\"a\".spc")
                                            << QStringLiteral("Zdspc.exe \"/music/\"a\".spc\"");
    QTest::newRow("non-ascii") << Player::Winamp << QStringLiteral("/música/日本 ü.spc")
                               << QStringLiteral("winamp.exe \"/música/日本 ü.spc\"");
    QTest::newRow("directory when no file is selected")
        << Player::Winamp << QStringLiteral("/music/") << QStringLiteral("winamp.exe \"/music/\"");
}

void TestPlayer::playerCommand()
{
    QFETCH(Player, player);
    QFETCH(QString, path);
    QFETCH(QString, command);

    QCOMPARE(PlayerCommand(player, path), command);
}

void TestPlayer::findPlayer_data()
{
    QTest::addColumn<Player>("player");
    QTest::addColumn<QStringList>("executables");
    QTest::addColumn<QStringList>("others"); // not executable; a trailing '/' makes a directory
    QTest::addColumn<QString>("found");

    const auto list = [](std::initializer_list<const char*> names) {
        QStringList result;
        for (const char* name : names)
            result.append(QString::fromUtf8(name));
        return result;
    };

    QTest::newRow("winamp, lower case")
        << Player::Winamp << list({ "a/winamp" }) << QStringList() << QStringLiteral("a/winamp");
    QTest::newRow("zdspc, lower case")
        << Player::ZdSpc << list({ "b/zdspc" }) << QStringList() << QStringLiteral("b/zdspc");
    QTest::newRow("winamp, exact name")
        << Player::Winamp << list({ "a/winamp.exe" }) << QStringList() << QStringLiteral("a/winamp.exe");
    QTest::newRow("zdspc, exact name")
        << Player::ZdSpc << list({ "a/Zdspc.exe" }) << QStringList() << QStringLiteral("a/Zdspc.exe");
    QTest::newRow("exact name before lower case") << Player::Winamp << list({ "a/winamp", "a/winamp.exe" })
                                                  << QStringList() << QStringLiteral("a/winamp.exe");
    QTest::newRow("exact name later on PATH wins") << Player::ZdSpc << list({ "a/zdspc", "b/Zdspc.exe" })
                                                   << QStringList() << QStringLiteral("b/Zdspc.exe");
    QTest::newRow("not installed") << Player::Winamp << QStringList() << QStringList() << QString();
    QTest::newRow("only the other player")
        << Player::Winamp << list({ "a/zdspc", "a/Zdspc.exe" }) << QStringList() << QString();
    QTest::newRow("other spellings") << Player::ZdSpc
                                     << list({ "a/zdspc.exe", "a/ZDSPC", "a/Zdspc", "a/ZdSpc.exe" })
                                     << QStringList() << QString();
    QTest::newRow("not executable") << Player::Winamp << QStringList() << list({ "a/winamp", "a/winamp.exe" })
                                    << QString();
    QTest::newRow("directory") << Player::ZdSpc << QStringList() << list({ "a/zdspc/", "a/Zdspc.exe/" })
                               << QString();
    QTest::newRow("not executable, executable later on PATH")
        << Player::Winamp << list({ "b/winamp" }) << list({ "a/winamp.exe" }) << QStringLiteral("b/winamp");
    QTest::newRow("none") << Player::None << list({ "a/winamp", "a/winamp.exe", "a/zdspc", "a/Zdspc.exe" })
                          << QStringList() << QString();
}

void TestPlayer::findPlayer()
{
    QFETCH(Player, player);
    QFETCH(QStringList, executables);
    QFETCH(QStringList, others);
    QFETCH(QString, found);

    for (const QString& name : executables)
        QVERIFY(writeFile(binPath(name), QByteArray("#!/bin/sh\n"), true));
    for (const QString& name : others) {
        if (name.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(binPath(name)));
        else
            QVERIFY(writeFile(binPath(name), QByteArray("#!/bin/sh\n"), false));
    }

    QCOMPARE(::findPlayer(player), found.isEmpty() ? QString() : binPath(found));
}

void TestPlayer::startPlayerUsesStarter_data()
{
    QTest::addColumn<Player>("player");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<bool>("starterResult");
    QTest::addColumn<QString>("program"); // empty: the starter must not be called
    QTest::addColumn<bool>("started");

    const QStringList both { QStringLiteral("a/winamp"), QStringLiteral("b/Zdspc.exe") };
    QTest::newRow("winamp") << Player::Winamp << both << true << QStringLiteral("a/winamp") << true;
    QTest::newRow("zdspc") << Player::ZdSpc << both << true << QStringLiteral("b/Zdspc.exe") << true;
    QTest::newRow("none") << Player::None << both << true << QString() << false;
    QTest::newRow("not installed") << Player::Winamp << QStringList { QStringLiteral("b/Zdspc.exe") } << true
                                   << QString() << false;
    QTest::newRow("start fails") << Player::ZdSpc << both << false << QStringLiteral("b/Zdspc.exe") << false;
}

void TestPlayer::startPlayerUsesStarter()
{
    QFETCH(Player, player);
    QFETCH(QStringList, installed);
    QFETCH(bool, starterResult);
    QFETCH(QString, program);
    QFETCH(bool, started);

    QVERIFY(install(installed));
    QList<QList<QByteArray>> calls;
    setProcessStarter([&](const QByteArray& startedProgram, const QList<QByteArray>& arguments) {
        calls.append(QList<QByteArray> { startedProgram } + arguments);
        return starterResult;
    });

    QCOMPARE(startPlayer(player, hostilePath()), started);

    QList<QList<QByteArray>> expected;
    if (!program.isEmpty())
        expected.append({ QFile::encodeName(binPath(program)), hostilePath() });
    QCOMPARE(calls, expected);
}

void TestPlayer::startsPlayerWithPathAsOneArgument_data()
{
    QTest::addColumn<Player>("player");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("script");

    QTest::newRow("winamp") << Player::Winamp << QByteArray("/music/a.spc") << QStringLiteral("a/winamp");
    QTest::newRow("zdspc") << Player::ZdSpc << QByteArray("/music/a.spc") << QStringLiteral("b/zdspc");
    QTest::newRow("winamp, shell characters and non-ascii")
        << Player::Winamp << hostilePath() << QStringLiteral("a/winamp");
    QTest::newRow("zdspc, shell characters and non-ascii")
        << Player::ZdSpc << hostilePath() << QStringLiteral("b/zdspc");
    QTest::newRow("newline, tab and blanks at the ends")
        << Player::Winamp << QByteArray("/music/ a\nb\tc.spc ") << QStringLiteral("a/winamp");
    QTest::newRow("latin-1 byte") << Player::Winamp << QByteArray("/music/Pok\xe9mon.spc")
                                  << QStringLiteral("a/winamp");
    QTest::newRow("bytes never valid in utf-8")
        << Player::ZdSpc << QByteArray("/music/\xff\xfe.spc") << QStringLiteral("b/zdspc");
    QTest::newRow("leading dash") << Player::Winamp << QByteArray("-n -e a.spc")
                                  << QStringLiteral("a/winamp");
}

void TestPlayer::startsPlayerWithPathAsOneArgument()
{
    QFETCH(Player, player);
    QFETCH(QByteArray, path);
    QFETCH(QString, script);

    QVERIFY(install({ QStringLiteral("a/winamp"), QStringLiteral("b/zdspc") }));
    // The player keeps our working directory, even where the file's folder does not exist.
    QVERIFY(QDir(m_bin->path()).mkpath(QStringLiteral("work")));
    const QString savedCurrent = QDir::currentPath();
    const auto restoreCurrent = qScopeGuard([&] { QDir::setCurrent(savedCurrent); });
    QVERIFY(QDir::setCurrent(binPath(QStringLiteral("work"))));

    QVERIFY(startPlayer(player, path));

    const QString record = binPath(script);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record + QStringLiteral(".done")), ProcessTimeout);
    QCOMPARE(readFile(record + QStringLiteral(".args")), path + '\0');
    QCOMPARE(readFile(record + QStringLiteral(".cwd")),
        QFile::encodeName(QDir(binPath(QStringLiteral("work"))).canonicalPath()) + '\n');
}

void TestPlayer::returnsWhilePlayerRuns()
{
    QVERIFY(install({ QStringLiteral("a/zdspc") }));
    const QString record = binPath(QStringLiteral("a/zdspc"));
    QVERIFY(writeFile(record + QStringLiteral(".hold"), QByteArray(), false));
    // Whatever happens, let the player end.
    const auto release
        = qScopeGuard([&] { writeFile(record + QStringLiteral(".release"), QByteArray(), false); });

    QVERIFY(!hasChildProcess());
    QVERIFY(startPlayer(Player::ZdSpc, hostilePath()));
    // The player is still waiting for its release, so startPlayer did not wait for it to end.
    QVERIFY(!QFile::exists(record + QStringLiteral(".done")));
    // The process that spawned it has been reaped, and the running player is no child of ours: nothing
    // is left to become a zombie.
    QVERIFY(!hasChildProcess());

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record + QStringLiteral(".args")), ProcessTimeout);
    QVERIFY(!QFile::exists(record + QStringLiteral(".done")));
    QCOMPARE(readFile(record + QStringLiteral(".args")), hostilePath() + '\0');

    QVERIFY(writeFile(record + QStringLiteral(".release"), QByteArray(), false));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record + QStringLiteral(".done")), ProcessTimeout);
}

void TestPlayer::playerGetsNothingElseOfOurs()
{
    QVERIFY(install({ QStringLiteral("a/winamp") }));

    // Descriptors opened without close-on-exec, as a library might leave them: a low and a high one.
    const QString probe = binPath(QStringLiteral("leak-probe"));
    QVERIFY(writeFile(probe, QByteArray(), false));
    const int low = ::open(QFile::encodeName(probe).constData(), O_RDONLY);
    QVERIFY(low >= 0);
    const auto closeLow = qScopeGuard([&] { ::close(low); });
    const int high = ::fcntl(low, F_DUPFD, 300);
    QVERIFY(high >= 0);
    const auto closeHigh = qScopeGuard([&] { ::close(high); });
    // Our stdin too, which may be a terminal: the player reads nothing of ours.
    const int savedStdin = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    QVERIFY(savedStdin >= 0);
    const auto restoreStdin = qScopeGuard([&] { ::dup2(savedStdin, STDIN_FILENO), ::close(savedStdin); });
    QCOMPARE(::dup2(low, STDIN_FILENO), STDIN_FILENO);

    // A blocked and an ignored signal: a fresh program expects neither.
    sigset_t blocked;
    sigset_t savedMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    QCOMPARE(pthread_sigmask(SIG_BLOCK, &blocked, &savedMask), 0);
    const auto restoreMask = qScopeGuard([&] { pthread_sigmask(SIG_SETMASK, &savedMask, nullptr); });
    const auto savedPipe = ::signal(SIGPIPE, SIG_IGN);
    QVERIFY(savedPipe != SIG_ERR);
    const auto restorePipe = qScopeGuard([&] { ::signal(SIGPIPE, savedPipe); });

    QVERIFY(startPlayer(Player::Winamp, QByteArray("/music/a.spc")));

    const QString record = binPath(QStringLiteral("a/winamp"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record + QStringLiteral(".done")), ProcessTimeout);
    const QByteArray fds = readFile(record + QStringLiteral(".fds"));
    QVERIFY2(fds.contains(" 2 -> "), fds.constData());
    QVERIFY2(!fds.contains("leak-probe"), fds.constData());
    const QRegularExpression stdinLine(
        QStringLiteral(" 0 -> /dev/null$"), QRegularExpression::MultilineOption);
    QVERIFY2(stdinLine.match(QString::fromLocal8Bit(fds)).hasMatch(), fds.constData());

    const QByteArray signalState = readFile(record + QStringLiteral(".sig"));
    QCOMPARE(signalSet(signalState, "SigBlk"), quint64(0));
    QCOMPARE(signalSet(signalState, "SigIgn") & (quint64(1) << (SIGPIPE - 1)), quint64(0));
}

void TestPlayer::playerThatCannotStart_data()
{
    QTest::addColumn<Player>("player");
    QTest::addColumn<QString>("broken"); // an executable whose interpreter does not exist
    QTest::addColumn<QByteArray>("path");

    const QByteArray path("/music/a.spc");
    QTest::newRow("not installed") << Player::Winamp << QString() << path;
    QTest::newRow("none") << Player::None << QString() << path;
    QTest::newRow("cannot be run") << Player::Winamp << QStringLiteral("a/winamp") << path;
    QTest::newRow("NUL byte in the path") << Player::ZdSpc << QString() << QByteArray("/music/a\0b.spc", 14);
}

void TestPlayer::playerThatCannotStart()
{
    QFETCH(Player, player);
    QFETCH(QString, broken);
    QFETCH(QByteArray, path);

    // The other player is installed and must not be started in place of the missing one.
    QVERIFY(install({ QStringLiteral("b/zdspc") }));
    if (!broken.isEmpty())
        QVERIFY(install({ broken }, UnrunnableScript));

    QVERIFY(!startPlayer(player, path));
    QVERIFY(!hasChildProcess());

    // Had the installed player been started in place of the one asked for, it would have run twice by
    // the time this second start has ended.
    QVERIFY(startPlayer(Player::ZdSpc, QByteArray("/music/b.spc")));
    const QString record = binPath(QStringLiteral("b/zdspc"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record + QStringLiteral(".done")), ProcessTimeout);
    QCOMPARE(readFile(record + QStringLiteral(".args")), QByteArray("/music/b.spc\0", 13));
    QCOMPARE(readFile(record + QStringLiteral(".runs")), QByteArray("x"));
}

QTEST_GUILESS_MAIN(TestPlayer)
#include "test_player.moc"
