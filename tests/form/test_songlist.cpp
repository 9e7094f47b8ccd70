/*
 * Checks loadSongList() against real files: which ones it refuses, how it turns bytes into
 * characters, where it breaks long lines and where it stops reading. Most tests pass their bytes
 * to write(), which stores them as songs.txt in a directory made anew for each test, and compare
 * the whole returned text. A refusal is std::nullopt and differs from the empty text that an empty
 * file gives. The two limits below repeat those of the loader, so a change there has to be made
 * here too. No window is involved, hence the main function without a GUI.
 */
#include "songlist.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <future>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The amount that loadSongList reads at most, and its longest line.
constexpr qsizetype MaxBytes = 1024 * 1024;
// Counted without the line end: 1024 characters followed by CR LF are still one line.
constexpr qsizetype MaxLineLength = 1024;

} // namespace

class TestSongList : public QObject {
    Q_OBJECT
private slots:
    void init();

    void notLoaded_data();
    void notLoaded();
    void fifoIsRefusedWithoutWaiting();
    void decodes_data();
    void decodes();
    void printableBytesMatchTheSystemCodec();
    void longLinesContinueOnTheNextLine_data();
    void longLinesContinueOnTheNextLine();
    void readsOnlyTheHeadOfAHugeFile();

private:
    QString path(const char* name) const { return m_dir->filePath(QString::fromUtf8(name)); }
    QString write(const QByteArray& bytes) const;

    // Replaced by init(), which also deletes the directory of the test before.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSongList::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestSongList::write(const QByteArray& bytes) const
{
    const QString name = path("songs.txt");
    QFile file(name);
    // The file is closed when this function returns, so its bytes are on disk before a caller
    // loads it. A short write ends the run, since a test on partial data would mislead.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file");
    return name;
}

void TestSongList::notLoaded_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("directory") << QStringLiteral("directory");
    QTest::newRow("device") << QStringLiteral("device");
    QTest::newRow("unreadable") << QStringLiteral("unreadable");
}

void TestSongList::notLoaded()
{
    QFETCH(QString, kind);

    QString name = path("songs.txt");
    // "missing" has no branch, as nothing needs to be created for it.
    if (kind == u"directory") {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("songs.txt")));
    } else if (kind == u"device") {
        // Reading this device gives no bytes, so a loader that did not look at the kind of file
        // would return an empty text here instead of nothing.
        name = QStringLiteral("/dev/null");
    } else if (kind == u"unreadable") {
        if (::geteuid() == 0)
            QSKIP("root reads any file");
        write("list");
        QVERIFY(QFile::setPermissions(name, QFileDevice::WriteOwner));
    }
    QCOMPARE(loadSongList(name), std::nullopt);
}

// Opening a FIFO for reading normally waits for a writer; the start-up must
// not wait for one.
void TestSongList::fifoIsRefusedWithoutWaiting()
{
    const QString name = path("songs.txt");
    const QByteArray encoded = QFile::encodeName(name);
    QVERIFY(::mkfifo(encoded.constData(), 0600) == 0);

    // Loaded on a second thread, so that a blocking open shows as a timeout instead of hanging the
    // test.
    auto loading = std::async(std::launch::async, [name] { return loadSongList(name); });
    if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Be the writer it waits for, so that the test can end.
        const int writer = ::open(encoded.constData(), O_WRONLY | O_NONBLOCK);
        // Without a reader at the other end, the non-blocking open fails and gives -1. If there is
        // one, opening and closing lets it go on to the end of the file.
        if (writer >= 0)
            ::close(writer);
        // The thread must be finished before the test fails, because the future's destructor would
        // wait for it anyway.
        loading.wait();
        QFAIL("loading a FIFO waited for a writer");
    }
    QCOMPARE(loading.get(), std::nullopt);
}

void TestSongList::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("CR LF lines") << QByteArrayLiteral("one\r\ntwo\r\n\r\n")
                                 << QStringLiteral("one\r\ntwo\r\n\r\n");
    QTest::newRow("lone LF and CR, tab") << QByteArrayLiteral("a\nb\rc\td") << QStringLiteral("a\nb\rc\td");
    // The literal is split so that the "e" is not read as part of the hex escape.
    QTest::newRow("letters") << QByteArrayLiteral("Caf\x82 Stra\xe1"
                                                  "e \x8e\x99\x9a\xa4")
                             << QString::fromUtf8("Café Straße ÄÖÜñ");
    QTest::newRow("lines and shades")
        << QByteArrayLiteral("\xc4\xb3\xda\xbf\xc9\xbb\xb0\xb1\xb2\xdb") << QString::fromUtf8("─│┌┐╔╗░▒▓█");
    QTest::newRow("symbols") << QByteArrayLiteral("\x9e\xe6\xf8\xfb\xfd") << QString::fromUtf8("₧μ°√²");
    // CR, LF and tab are left out, as they keep their meaning.
    QTest::newRow("control bytes as glyphs")
        << QByteArrayLiteral("\x01\x03\x0e\x10\x1a\x1c\x1f") << QString::fromUtf8("☺♥♫►→∟▼");
    QTest::newRow("delete as a glyph") << QByteArrayLiteral("\x7f") << QString::fromUtf8("⌂");
    // The literal keeps its full length of three bytes, so the NUL is data and not the end of the
    // text.
    QTest::newRow("NUL as a blank") << QByteArrayLiteral("a\0b") << QStringLiteral("a b");
    QTest::newRow("last byte") << QByteArrayLiteral("\xff") << QStringLiteral("\u00a0");
}

// Every byte is one character: the glyph that code page 437 shows for it.
void TestSongList::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);

    const std::optional<QString> text = loadSongList(write(bytes));
    // Checked first, because reading the value of an empty optional is undefined.
    QVERIFY(text.has_value());
    QCOMPARE(*text, expected);
}

// Outside the control bytes, the system's own IBM437 codec is an
// independent check of the whole table.
void TestSongList::printableBytesMatchTheSystemCodec()
{
    QStringDecoder codec("IBM437");
    if (!codec.isValid())
        QSKIP("no IBM437 codec in this Qt");
    QByteArray bytes;
    // An int, since an unsigned char would wrap round at 0xff and loop for ever. The byte 0x7f is
    // a glyph in the song list but a control character to the codec. The 223 bytes left are too
    // few for a line break to be put in.
    for (int byte = 0x20; byte <= 0xff; ++byte) {
        if (byte != 0x7f)
            bytes.append(char(byte));
    }
    const std::optional<QString> text = loadSongList(write(bytes));
    QVERIFY(text.has_value());
    const QString expected = codec.decode(bytes);
    // The loop indexes both texts by the same position, so they must be equally long.
    QCOMPARE(text->size(), expected.size());
    for (qsizetype i = 0; i < text->size(); ++i) {
        if (text->at(i) != expected.at(i))
            QFAIL(qPrintable(QStringLiteral("byte %1 decodes to U+%2, not U+%3")
                                 .arg(uchar(bytes.at(i)), 2, 16, QLatin1Char('0'))
                                 .arg(text->at(i).unicode(), 4, 16, QLatin1Char('0'))
                                 .arg(expected.at(i).unicode(), 4, 16, QLatin1Char('0'))));
    }
}

void TestSongList::longLinesContinueOnTheNextLine_data()
{
    const QByteArray full(MaxLineLength, 'x');
    const QString fullText(MaxLineLength, u'x');

    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("just fits") << full + "\r\n" + full << fullText + QStringLiteral("\r\n") + fullText;
    // The break put in is a single LF: 1026 bytes become 1024 characters, the LF and "yz".
    QTest::newRow("one over") << full + "yz" << fullText + QStringLiteral("\nyz");
    // 2049 bytes are broken after 1024 and again after 2048.
    QTest::newRow("twice over") << full + full + "y" << fullText + u'\n' + fullText + QStringLiteral("\ny");
    // The count starts again after a lone CR, so nothing is put in.
    QTest::newRow("a lone CR ends a line") << full + "\r" + full << fullText + u'\r' + fullText;
    QTest::newRow("a lone LF ends a line") << full + "\n" + full << fullText + u'\n' + fullText;
}

void TestSongList::longLinesContinueOnTheNextLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);

    // A refused file compares unequal to every text, so it fails here too.
    QCOMPARE(loadSongList(write(bytes)), expected);
}

void TestSongList::readsOnlyTheHeadOfAHugeFile()
{
    QByteArray bytes;
    while (bytes.size() < MaxBytes)
        bytes += "Song title  3:25\r\n";
    // The limit is no multiple of the 18-byte line, so the head ends in the middle of one, after
    // "Song". All of it is ASCII, which Latin-1 and code page 437 read alike.
    bytes.truncate(MaxBytes);
    const QString head = QString::fromLatin1(bytes);
    // Placed right behind the limit, where reading even one byte too many shows.
    bytes += "beyond";
    const QString name = write(bytes);
    QVERIFY(QFile::resize(name, 100 * MaxBytes)); // the rest sparse, read as NULs if read

    QCOMPARE(loadSongList(name), head);
}

QTEST_GUILESS_MAIN(TestSongList)
#include "test_songlist.moc"
