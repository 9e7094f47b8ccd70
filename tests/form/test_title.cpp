// The title's text rules on their own: what the title box keeps of typed or
// pasted text, the bytes Save writes, and the text a read title shows.

#include "title.h"
#include "widgets/latin1validator.h"

#include <QTest>

#include <string>

using namespace Qt::StringLiterals;

// Runs the title rules as free functions, with no window or file. Three tests are table-driven:
// the function ending in _data fills named columns and Qt Test runs its partner once per row, so
// column names and types must match the QFETCH lines. The last test chains titleText and
// titleBytes to check that they undo each other on field-sized input. The tests share no state.
class TestTitle : public QObject {
    Q_OBJECT

private slots:
    void latin1Only_data();
    void latin1Only();
    void titleBytes_data();
    void titleBytes();
    void titleText_data();
    void titleText();
    void everyByteComesBackAsItWasRead();
};

void TestTitle::latin1Only_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("keptCursor");

    QTest::newRow("empty") << QString() << 0 << QString() << 0;
    QTest::newRow("Latin-1 stays") << u"Caf\u00e9 \u00ff\u00a0"_s << 3 << u"Caf\u00e9 \u00ff\u00a0"_s << 3;
    QTest::newRow("NUL stays") << u"a\u0000b"_s << 3 << u"a\u0000b"_s << 3;
    QTest::newRow("beyond Latin-1") << u"a\u20acb\u0100"_s << 2 << u"a?b?"_s << 2;
    // The text is four UTF-16 code units, as the pair takes two. The pair shrinks to one "?", so a
    // cursor after it moves from 3 to 2.
    QTest::newRow("a surrogate pair is one character") << u"a\U0001F3B5b"_s << 3 << u"a?b"_s << 2;
    // Position 2 splits the pair. The cursor lands before the replacement, at 1, not after it.
    QTest::newRow("cursor inside a pair") << u"a\U0001F3B5b"_s << 2 << u"a?b"_s << 1;
    QTest::newRow("cursor at the end") << u"\U0001F3B5\U0001F3B5"_s << 4 << u"??"_s << 2;
    // Built from a QChar because a string literal cannot spell a lone surrogate as a universal
    // character name. One unit becomes one "?", so the cursor stays put.
    QTest::newRow("lone high surrogate") << (u"a"_s + QChar(0xD83C) + u"b"_s) << 3 << u"a?b"_s << 3;
    QTest::newRow("lone low surrogate") << (QChar(0xDFB5) + u"b"_s) << 0 << u"?b"_s << 0;
    QTest::newRow("high surrogate at the end") << (u"a"_s + QChar(0xD83C)) << 2 << u"a?"_s << 2;
}

// The rule, and the title box's validator that applies it as the user types.
void TestTitle::latin1Only()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, kept);
    QFETCH(int, keptCursor);

    int moved = cursor;
    // The leading :: is needed: inside the class the plain name finds the test slot of the same
    // name.
    QCOMPARE(::latin1Only(text, &moved), kept);
    QCOMPARE(moved, keptCursor);
    QCOMPARE(::latin1Only(text), kept);

    Latin1Validator validator;
    QString input = text;
    int pos = cursor;
    // validate edits both arguments in place, hence the copies. Replaced text still counts as
    // Acceptable.
    QCOMPARE(validator.validate(input, pos), QValidator::Acceptable);
    QCOMPARE(input, kept);
    QCOMPARE(pos, keptCursor);
}

void TestTitle::titleBytes_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("short") << u"Song"_s << QByteArray("Song");
    QTest::newRow("Latin-1 as single bytes") << u"Caf\u00e9 \u00ff"_s << QByteArray("Caf\xe9 \xff");
    QTest::newRow("outside Latin-1 as ?") << u"\u65e5\u672c \u20ac!"_s << QByteArray("?? ?!");
    QTest::newRow("a pair is one ?") << u"a\U0001F3B5b"_s << QByteArray("a?b");
    // The explicit length matters, since the constructor would otherwise stop at the NUL.
    QTest::newRow("NUL kept") << u"a\u0000b"_s << QByteArray("a\0b", 3);
    QTest::newRow("first 20 characters")
        << u"abcdefghijklmnopqrstuvwxyz"_s << QByteArray("abcdefghijklmnopqrst");
    // 21 pairs are 42 code units. Cutting at 20 units before replacing would leave only 10
    // question marks.
    QTest::newRow("20 characters, not 20 code units")
        << QString(u"\U0001F3B5"_s.repeated(21)) << QByteArray(20, '?');
}

void TestTitle::titleBytes()
{
    QFETCH(QString, title);
    QFETCH(QByteArray, bytes);
    const std::string written = ::titleBytes(title);
    QCOMPARE(QByteArray(written.data(), static_cast<qsizetype>(written.size())), bytes);
}

void TestTitle::titleText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("padded with blanks") << QByteArray("Song").leftJustified(20, ' ') << u"Song"_s;
    QTest::newRow("leading blanks stay") << QByteArray("  Song").leftJustified(20, ' ') << u"  Song"_s;
    QTest::newRow("all blanks") << QByteArray(20, ' ') << QString();
    QTest::newRow("up to the first NUL")
        << QByteArray("Song\0 rest", 10).leftJustified(20, '\0') << u"Song"_s;
    // The text must be cut at the NUL before blanks are trimmed; in the other order these two
    // blanks would survive.
    QTest::newRow("blanks before the NUL go")
        << QByteArray("Song  \0x", 8).leftJustified(20, '\0') << u"Song"_s;
    QTest::newRow("all NUL") << QByteArray(20, '\0') << QString();
    QTest::newRow("bytes as Latin-1")
        << QByteArray("Pok\xe9mon \xff\x80").leftJustified(20, ' ') << u"Pok\u00e9mon \u00ff\u0080"_s;
    QTest::newRow("inner blanks stay") << QByteArray("a  b") << u"a  b"_s;
}

void TestTitle::titleText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(::titleText(bytes.toStdString()), text);
}

// A title that is shown and saved unedited goes back byte for byte: Save
// blanks the field before it writes, so only the trimmed blanks differ.
void TestTitle::everyByteComesBackAsItWasRead()
{
    // Steps through bytes 1 to 255, 19 at a time, leaving room for the "x" in a 20-byte field.
    // Zero is left out because it ends a title.
    for (int first = 1; first < 256; first += 19) {
        std::string read;
        for (int byte = first; byte < first + 19 && byte < 256; ++byte)
            read.push_back(static_cast<char>(byte));
        read.push_back('x'); // no trailing blank to trim
        // Pads only the last round, which holds bytes 248 to 255 and the "x": 9 bytes grow to 20.
        read.resize(20, ' ');
        std::string written = ::titleBytes(::titleText(read));
        written.resize(20, ' ');
        QCOMPARE(QByteArray::fromStdString(written), QByteArray::fromStdString(read));
    }
}

QTEST_APPLESS_MAIN(TestTitle)
#include "test_title.moc"
