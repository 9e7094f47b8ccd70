// The rule that joins the directory list's path and the chosen file's name.

#include "browser/selectedpath.h"

#include <QTest>

class TestSelectedPath : public QObject {
    Q_OBJECT

private slots:
    void joinPutsOneSeparator_data();
    void joinPutsOneSeparator();
};

void TestSelectedPath::joinPutsOneSeparator_data()
{
    QTest::addColumn<QByteArray>("directory");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("root") << QByteArray("/") << QByteArray("a.spc") << QByteArray("/a.spc");
    // The root already ends in a slash, so no second one is added.
    QTest::newRow("root, no file") << QByteArray("/") << QByteArray() << QByteArray("/");
    QTest::newRow("folder") << QByteArray("/music") << QByteArray("a.spc") << QByteArray("/music/a.spc");
    // An empty name still gets the separator, so a folder with no file chosen ends in a slash, as
    // the root does.
    QTest::newRow("folder, no file") << QByteArray("/music") << QByteArray() << QByteArray("/music/");
    QTest::newRow("deep, blanks") << QByteArray("/m/Super Games") << QByteArray("x y.spc")
                                  << QByteArray("/m/Super Games/x y.spc");
    // Both parts must come through byte for byte. Decoding e9 as UTF-8 text would put a
    // replacement character in its place, and the path would no longer name the same file.
    QTest::newRow("bytes that are not UTF-8") << QByteArray("/m/Music\xe9") << QByteArray("Pok\xe9mon.spc")
                                              << QByteArray("/m/Music\xe9/Pok\xe9mon.spc");
}

void TestSelectedPath::joinPutsOneSeparator()
{
    QFETCH(QByteArray, directory);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, path);
    QCOMPARE(joinSelectedPath(directory, name), path);
}

QTEST_MAIN(TestSelectedPath)
#include "test_selectedpath.moc"
