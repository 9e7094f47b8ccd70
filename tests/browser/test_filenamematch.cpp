/*
 * Checks matchesFilePattern() in its two forms, one taking the name as text and one taking its raw
 * bytes. Tables of names and patterns fix the rules for '*', '?', letter case and bytes that are
 * not valid UTF-8. A last test ties the forms together by giving both the same generated ASCII
 * names and demanding equal answers. The tests share no state and need neither files nor a window.
 */
#include "browser/filenamematch.h"

#include <QTest>

class TestFileNameMatch : public QObject {
    Q_OBJECT
private slots:
    void filter_data();
    void filter();
    void patterns_data();
    void patterns();
    void bytes_data();
    void bytes();
    void bytesOfAsciiAsTheText();
};

// All rows are matched against *.SP?, so they differ in the name alone.
void TestFileNameMatch::filter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");

    QTest::newRow("spc") << QStringLiteral("a.spc") << true;
    QTest::newRow("SPC") << QStringLiteral("A.SPC") << true;
    QTest::newRow("sp1") << QStringLiteral("a.sp1") << true;
    QTest::newRow("sp, '?' takes nothing at the end") << QStringLiteral("a.sp") << true;
    QTest::newRow("Sp2") << QStringLiteral("a.Sp2") << true;
    // The star takes nothing. A leading dot has no special meaning to the matcher; leaving out
    // hidden files is not its task.
    QTest::newRow("only the extension") << QStringLiteral(".spc") << true;
    // The star has to take "a.spc" here: stopping at the first dot would leave ".spc" over at the
    // end.
    QTest::newRow("two dots") << QStringLiteral("a.spc.spc") << true;
    QTest::newRow("txt") << QStringLiteral("a.txt") << false;
    QTest::newRow("spcx, one too many") << QStringLiteral("a.spcx") << false;
    QTest::newRow("s, one too few") << QStringLiteral("a.s") << false;
    QTest::newRow("no extension") << QStringLiteral("spc") << false;
    QTest::newRow("no dot") << QStringLiteral("aspc") << false;
    QTest::newRow("spc not at the end") << QStringLiteral("a.spc.txt") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestFileNameMatch::filter()
{
    QFETCH(QString, name);
    QFETCH(bool, matches);
    // The u"" literal and the QString name pick the form that works on text.
    QCOMPARE(matchesFilePattern(name, u"*.SP?"), matches);
}

void TestFileNameMatch::patterns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");

    QTest::newRow("star takes all") << QStringLiteral("anything") << QStringLiteral("*") << true;
    QTest::newRow("star takes nothing") << QString() << QStringLiteral("*") << true;
    QTest::newRow("empty pattern") << QStringLiteral("a") << QString() << false;
    QTest::newRow("empty both") << QString() << QString() << true;
    QTest::newRow("? takes one") << QStringLiteral("abc") << QStringLiteral("a?c") << true;
    QTest::newRow("? inside takes no less") << QStringLiteral("ac") << QStringLiteral("a?c") << false;
    QTest::newRow("? takes no more") << QStringLiteral("abbc") << QStringLiteral("a?c") << false;
    QTest::newRow("?? at the end take none") << QStringLiteral("a") << QStringLiteral("a??") << true;
    QTest::newRow("? at the end, then a letter") << QStringLiteral("a") << QStringLiteral("a?b") << false;
    QTest::newRow("? alone, empty name") << QString() << QStringLiteral("?") << true;
    // The star must take "bc". With the first b matched to the pattern's b, '?' would take c and
    // "bd" would be left over.
    QTest::newRow("star backs up to the last") << QStringLiteral("abcbd") << QStringLiteral("a*b?") << true;
    QTest::newRow("star, text seen twice") << QStringLiteral("xaab") << QStringLiteral("*ab") << true;
    QTest::newRow("many stars") << QStringLiteral("aXbYcZd") << QStringLiteral("*a*b*c*d*") << true;
    QTest::newRow("many stars, order wrong")
        << QStringLiteral("aXcYbZd") << QStringLiteral("*a*b*c*d") << false;
    // A matcher that tried every way of sharing the letters among the stars would take far too
    // long here; this row has to fail quickly.
    QTest::newRow("many stars, long run of one letter")
        << QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")
        << QStringLiteral("*a*a*a*a*a*a*a*a*a*a*b") << false;
    QTest::newRow("letters ignore case") << QStringLiteral("ReadMe") << QStringLiteral("rEADmE") << true;
    QTest::newRow("beyond ASCII ignore case")
        << QStringLiteral("\u00C4RGER") << QStringLiteral("\u00E4rger") << true;
    // These two signs differ by the same single bit (0x20) as an upper and a lower case letter.
    // Folding case by that bit alone would make them equal.
    QTest::newRow("case folding joins no other signs") << QStringLiteral("@") << QStringLiteral("`") << false;
}

void TestFileNameMatch::patterns()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(matchesFilePattern(name, pattern), matches);
}

// Names as the disk may hold them. A valid UTF-8 sequence counts as one character, and a byte that
// belongs to none counts as one character of its own.
void TestFileNameMatch::bytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");

    const QString filter = QStringLiteral("*.SP?");
    QTest::newRow("Latin-1 before the extension") << QByteArray("Pok\xe9mon.spc") << filter << true;
    QTest::newRow("CP437") << QByteArray("\x82\x8a.SPC") << filter << true;
    QTest::newRow("lone continuation") << QByteArray("\x80.sp") << filter << true;
    QTest::newRow("FF FE") << QByteArray("\xff\xfe.Sp2") << filter << true;
    QTest::newRow("invalid byte as the last character") << QByteArray("a.sp\xe9") << filter << true;
    QTest::newRow("UTF-8 character as the last one") << QByteArray("a.sp\xc3\xa9") << filter << true;
    QTest::newRow("four-byte character as the last one")
        << QByteArray("a.sp\xf0\x9f\x8e\xb5") << filter << true;
    // The '?' takes the first invalid byte and the second is left over, unlike the two bytes of
    // one UTF-8 character above.
    QTest::newRow("two invalid bytes are two characters") << QByteArray("a.sp\xe9\xe9") << filter << false;
    // 0xD3 is the letter S (0x53) with the top bit set, so a comparison that dropped that bit
    // would wrongly match.
    QTest::newRow("invalid byte is no letter") << QByteArray("a.\xd3pc") << filter << false;
    QTest::newRow("txt") << QByteArray("Pok\xe9mon.txt") << filter << false;
    QTest::newRow("case ignored on ASCII") << QByteArray("A.sPc") << filter << true;
    QTest::newRow("star never starts inside a character")
        << QByteArray("\xe2\x82\xacL") << QStringLiteral("*??L") << false;
    QTest::newRow("? takes a whole character") << QByteArray("\xe2\x82\xacL") << QStringLiteral("?L") << true;
    // The sequence lacks its third byte, so its two bytes count as two characters.
    QTest::newRow("? takes one invalid byte") << QByteArray("\xe2\x82L") << QStringLiteral("??L") << true;
    // 0xC4 alone is not valid UTF-8; it is read as its Latin-1 letter, which is the upper case of
    // the one in the pattern.
    QTest::newRow("pattern beyond ASCII, on the text")
        << QByteArray("\xc4rger") << QStringLiteral("\u00e4*") << true;
}

void TestFileNameMatch::bytes()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(matchesFilePattern(QByteArrayView(name), pattern), matches);
}

// ASCII names, each byte a character, match by bytes as their text does: all
// names of up to five signs of a few against patterns of a star and a tail.
void TestFileNameMatch::bytesOfAsciiAsTheText()
{
    const QByteArray signs = ".aBsPc";
    const QStringList patterns = { QStringLiteral("*.SP?"), QStringLiteral("*ab"), QStringLiteral("*a?c"),
        QStringLiteral("*??"), QStringLiteral("*?"), QStringLiteral("*"), QStringLiteral("*.sp??"),
        QStringLiteral("*?.?"), QStringLiteral("*b*c?"), QStringLiteral("a*?") };
    QList<QByteArray> names = { QByteArray() };
    // Each round adds every sign to every name of the round before, which lie between from and to:
    // 1 name grows to 7, then 43, then 259. The size is tested between rounds, so the round that
    // passes 10000 is still completed.
    for (qsizetype from = 0; names.size() < 10000;) {
        const qsizetype to = names.size();
        for (qsizetype i = from; i < to; ++i) {
            for (const char sign : signs)
                names.append(names[i] + sign);
        }
        from = to;
    }
    for (const QString& pattern : patterns) {
        for (const QByteArray& name : names) {
            // Latin-1 decoding turns each ASCII byte into one character, so both forms see the
            // same name. The failure message gives the pair that differs.
            if (matchesFilePattern(QByteArrayView(name), pattern) != matchesFilePattern(QString::fromLatin1(name), pattern))
                QFAIL(qPrintable(QStringLiteral("%1 against %2").arg(QString::fromLatin1(name), pattern)));
        }
    }
}

// No application object is made, since the matcher is a plain function.
QTEST_APPLESS_MAIN(TestFileNameMatch)
#include "test_filenamematch.moc"
