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
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("a.spc") << QStringLiteral("/a.spc");
    QTest::newRow("root, no file") << QStringLiteral("/") << QString() << QStringLiteral("/");
    QTest::newRow("folder") << QStringLiteral("/music") << QStringLiteral("a.spc")
                            << QStringLiteral("/music/a.spc");
    QTest::newRow("folder, no file") << QStringLiteral("/music") << QString() << QStringLiteral("/music/");
    QTest::newRow("deep, blanks") << QStringLiteral("/m/Super Games") << QStringLiteral("x y.spc")
                                  << QStringLiteral("/m/Super Games/x y.spc");
}

void TestSelectedPath::joinPutsOneSeparator()
{
    QFETCH(QString, directory);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(joinSelectedPath(directory, name), path);
}

QTEST_MAIN(TestSelectedPath)
#include "test_selectedpath.moc"
