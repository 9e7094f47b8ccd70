/*
 * Checks how file names, which are plain bytes, become text and how NameList orders them.
 * displayName() is tested for decoding, shownName() for putting visible symbols in place of
 * control characters, and NameList for using the same text by row after sort(). The bytes stay the
 * identity of a name: nameBytes() must give them back unchanged, even where two names look the
 * same.
 */
#include "browser/dirscan.h"
#include "browser/displayname.h"

#include <QTest>

class TestDisplayName : public QObject {
    Q_OBJECT
private slots:
    void shownText_data();
    void shownText();
    void lookalikesSortApartAndInOrder();
    void controlsShowAsSymbols_data();
    void controlsShowAsSymbols();
    void controlsSortAsShown();
};

void TestDisplayName::shownText_data()
{
    // The rule behind the rows: a valid UTF-8 sequence becomes its character, and a byte that
    // belongs to none becomes the code point of its own value. No byte is dropped or replaced by a
    // common mark, so damaged names stay distinguishable.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");

    QTest::newRow("ASCII") << QByteArray("song.spc") << QStringLiteral("song.spc");
    // C3 A9 carries the bits 3 and 0x29: 3 x 64 + 0x29 = 0xE9, the letter é.
    QTest::newRow("two bytes") << QByteArray("Pok\xc3\xa9mon") << QStringLiteral("Pok\u00e9mon");
    QTest::newRow("three bytes") << QByteArray("\xe2\x82\xac") << QStringLiteral("\u20ac");
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x8e\xb5") << QStringLiteral("\U0001F3B5");
    QTest::newRow("the last code point") << QByteArray("\xf4\x8f\xbf\xbf") << QStringLiteral("\U0010FFFF");
    // A correctly encoded U+FFFD is an ordinary character and must not be taken for a sign of
    // failed decoding.
    QTest::newRow("U+FFFD itself") << QByteArray("\xef\xbf\xbd") << QStringLiteral("\ufffd");
    // E9 would open a sequence of three bytes, but "m" can't continue it, so E9 stands for itself
    // and shows the same é as the two-byte form.
    QTest::newRow("Latin-1 byte") << QByteArray("Pok\xe9mon") << QStringLiteral("Pok\u00e9mon");
    QTest::newRow("CP437 bytes") << QByteArray("\x82\x8a") << QStringLiteral("\u0082\u008a");
    QTest::newRow("BOM-like FF FE") << QByteArray("\xff\xfe") << QStringLiteral("\u00ff\u00fe");
    QTest::newRow("lone continuation") << QByteArray("a\x80z") << QStringLiteral("a\u0080z");
    // Decoded blindly, C0 AF would give 0x2F, a slash. Sequences longer than their character needs
    // are invalid, so both bytes are shown one by one.
    QTest::newRow("overlong slash, 2 bytes") << QByteArray("\xc0\xaf") << QStringLiteral("\u00c0\u00af");
    QTest::newRow("overlong slash, 3 bytes")
        << QByteArray("\xe0\x80\xaf") << QStringLiteral("\u00e0\u0080\u00af");
    // The bits give U+FFFF, which fits in three bytes, so four are too many.
    QTest::newRow("overlong, 4 bytes")
        << QByteArray("\xf0\x8f\xbf\xbf") << QStringLiteral("\u00f0\u008f\u00bf\u00bf");
    // The bits give U+D800, a surrogate, which UTF-8 may not encode.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << QStringLiteral("\u00ed\u00a0\u0080");
    // The bits give 0x110000, one past the last code point; compare F4 8F BF BF above, which is
    // just inside.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80")
                                     << QStringLiteral("\u00f4\u0090\u0080\u0080");
    QTest::newRow("F5 lead") << QByteArray("\xf5\x80\x80\x80") << QStringLiteral("\u00f5\u0080\u0080\u0080");
    // The first two bytes of a euro sign without the third. Reading must stop at the end of the
    // name and fall back to single bytes.
    QTest::newRow("cut off at the end") << QByteArray("a\xe2\x82") << QStringLiteral("a\u00e2\u0082");
    QTest::newRow("cut off by ASCII") << QByteArray("\xe2\x82z") << QStringLiteral("\u00e2\u0082z");
    // After the stray E9, decoding resumes at the very next byte, so C3 A9 is still recognised.
    QTest::newRow("valid after invalid") << QByteArray("\xe9\xc3\xa9") << QStringLiteral("\u00e9\u00e9");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestDisplayName::shownText()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    QCOMPARE(displayName(name), shown);
}

void TestDisplayName::lookalikesSortApartAndInOrder()
{
    // "Pokémon" twice (UTF-8 and Latin-1) and in capitals: a total order,
    // case ignored, the bytes breaking ties; equal texts never merge.
    NameList names;
    for (const char* name : { "pok\xe9mon", "b", "Pok\xc3\xa9mon", "POK\xc3\xa9MON", "a", "Pok\xe9mon" })
        names.append(name);
    names.sort();
    QList<QByteArray> order;
    for (qsizetype row = 0; row < names.size(); ++row)
        order.append(names.nameBytes(row));
    // The four spellings are equal once case is ignored, so bytes decide: "O" (4F) before "o"
    // (6F), then C3 before E9, and "P" (50) before "p" (70).
    QCOMPARE(order,
        (QList<QByteArray> { "a", "b", "POK\xc3\xa9MON", "Pok\xc3\xa9mon", "Pok\xe9mon", "pok\xe9mon" }));
}

void TestDisplayName::controlsShowAsSymbols_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain ASCII") << QByteArray("song (1).spc") << QStringLiteral("song (1).spc");
    // A control below 0x20 is shown as 0x2400 plus its value: 0x0D becomes U+240D.
    QTest::newRow("carriage return") << QByteArray("cr\rx.spc") << QStringLiteral("cr\u240dx.spc");
    QTest::newRow("newline") << QByteArray("a\nb") << QStringLiteral("a\u240ab");
    QTest::newRow("first and last C0") << QByteArray("\x01\x1f", 2) << QStringLiteral("\u2401\u241f");
    // The length is given because a QByteArray made from a plain literal would end at the NUL.
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QStringLiteral("a\u2400b");
    // DEL falls outside that sum and has a symbol of its own, U+2421.
    QTest::newRow("DEL") << QByteArray("\x7f") << QStringLiteral("\u2421");
    // U+2028 and U+2029 break lines in Qt's text layout, so both get the newline symbol.
    QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8z") << QStringLiteral("a\u2424z");
    QTest::newRow("paragraph separator") << QByteArray("a\xe2\x80\xa9z") << QStringLiteral("a\u2424z");
    QTest::newRow("beside UTF-8") << QByteArray("\xc3\xa9\t") << QStringLiteral("\u00e9\u2409");
    QTest::newRow("beside a Latin-1 byte") << QByteArray("\xe9\n") << QStringLiteral("\u00e9\u240a");
    // The fonts show the C1 controls as their box for a missing letter.
    QTest::newRow("C1 byte") << QByteArray("\x85") << QStringLiteral("\u0085");
    QTest::newRow("pictures themselves") << QByteArray("\xe2\x90\x8d") << QStringLiteral("\u240d");
}

void TestDisplayName::controlsShowAsSymbols()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    QCOMPARE(shownName(name), shown);
    // The list must show the same text as shownName(); with a single name, row 0 is that name.
    NameList listed;
    listed.append(name);
    listed.sort();
    QCOMPARE(listed.text(0), shown);
}

// A name sorts by what it shows, whether its other characters are ASCII or not.
void TestDisplayName::controlsSortAsShown()
{
    NameList names;
    for (const char* name : { "\r\xc3\xa9", "b", "\rz", "a" })
        names.append(name);
    names.sort();
    QList<QByteArray> order;
    for (qsizetype row = 0; row < names.size(); ++row)
        order.append(names.nameBytes(row));
    // By raw bytes, 0x0D would come before "a". By the symbol shown, U+240D, both such names
    // follow "b", and "z" (7A) then comes before "é" (E9).
    QCOMPARE(order, (QList<QByteArray> { "a", "b", "\rz", "\r\xc3\xa9" }));
}

// Only strings are handled here, so no application object is created.
QTEST_APPLESS_MAIN(TestDisplayName)
#include "test_displayname.moc"
