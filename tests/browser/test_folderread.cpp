/*
 * Builds real folders with many kinds of entries and checks what readFolder() returns for them.
 * MixedFolder makes the entries and, in the same pass, notes which names belong among the
 * subdirectories and which among the matching files. The tests then compare those notes with the
 * reading, for a small and a large folder, and for paths that cannot be listed.
 */
#include "browser/dirscan.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Compares raw bytes, so no difference can be lost in decoding the names.
QList<QByteArray> namesOf(const NameList& list)
{
    QList<QByteArray> names;
    for (qsizetype row = 0; row < list.size(); ++row)
        names.append(list.nameBytes(row));
    return names;
}

// Sorts with the list's own comparison. The tests thus check that a reading is complete and in
// that order, not what the order itself is.
QList<QByteArray> sortedAsTheList(QList<QByteArray> names)
{
    std::sort(names.begin(), names.end(), NameList::before);
    return names;
}

void makeFile(const QByteArray& path)
{
    const int fd = open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    close(fd);
}

// A folder far bigger than one block of entries, with every kind of entry
// spread through it; and what the lists should get from it.
struct MixedFolder {
    // Must stay above path: members are initialised in the order of their declaration, and path is
    // taken from this one.
    QTemporaryDir dir;
    QByteArray path = QFile::encodeName(dir.path());
    QList<QByteArray> subdirectories; // links to folders among them
    QList<QByteArray> matchingFiles; // links to files among them

    explicit MixedFolder(int rounds)
    {
        makeFile(path + "/first.spc");
        matchingFiles.append("first.spc");
        // Expected in neither list, like the hidden files made below.
        QVERIFY(mkdir((path + "/.hidden folder").constData(), 0755) == 0);
        for (int i = 0; i < rounds; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QByteArray at = path + '/';
            QVERIFY(mkdir((at + "Folder " + n).constData(), 0755) == 0);
            subdirectories.append("Folder " + n);
            makeFile(at + "Song " + n + ".SPC");
            matchingFiles.append("Song " + n + ".SPC");
            makeFile(at + "notes " + n + ".txt");
            makeFile(at + ".hidden " + n + ".spc");
            // Round 0 is included, so the small folder gets one set of these as well; 4000 rounds
            // make 40 sets.
            if (i % 100 == 0) {
                // The name fits the file pattern, but the target is a folder, so the link belongs
                // to the subdirectories.
                QVERIFY(symlink(("Folder " + n).constData(), (at + "link to folder " + n + ".sp1").constData()) == 0);
                subdirectories.append("link to folder " + n + ".sp1");
                QVERIFY(symlink(("Song " + n + ".SPC").constData(), (at + "link to song " + n + ".sp2").constData()) == 0);
                matchingFiles.append("link to song " + n + ".sp2");
                // The dangling link and the pipe below fit the pattern by name, yet are noted in
                // neither list: they are neither files nor folders.
                QVERIFY(symlink("nothing here", (at + "dangling " + n + ".spc").constData()) == 0);
                QVERIFY(mkfifo((at + "pipe " + n + ".spc").constData(), 0644) == 0);
            }
        }
        subdirectories = sortedAsTheList(subdirectories);
        matchingFiles = sortedAsTheList(matchingFiles);
    }
};
} // namespace

class TestFolderRead : public QObject {
    Q_OBJECT
private slots:
    void readsEveryKindOfEntry_data();
    void readsEveryKindOfEntry();
    void refusesWhatCannotBeListed();
};

void TestFolderRead::readsEveryKindOfEntry_data()
{
    QTest::addColumn<int>("rounds");
    // 12 rounds give 54 entries: 2 at the start, 4 in each round and 4 extra in round 0. 4000
    // rounds give 16162.
    QTest::newRow("a small folder, one block") << 12;
    QTest::newRow("many blocks, taken beside the reading") << 4000;
}

void TestFolderRead::readsEveryKindOfEntry()
{
    QFETCH(int, rounds);
    const MixedFolder folder(rounds);
    const QString pattern = QStringLiteral("*.SP?");

    const FolderReading both = readFolder(folder.path, true, pattern);
    QVERIFY(both.listed);
    QCOMPARE(both.directory, folder.path);
    QCOMPARE(namesOf(both.subdirectories), folder.subdirectories);
    QCOMPARE(namesOf(both.files), folder.matchingFiles);
    QCOMPARE(both.filePattern, std::optional<QString>(pattern));

    // Without a pattern no files are read, and with false, below, no subdirectories. The half that
    // was asked for must be the same as in the full reading.
    const FolderReading subdirectories = readFolder(folder.path, true, std::nullopt);
    QCOMPARE(namesOf(subdirectories.subdirectories), folder.subdirectories);
    QVERIFY(subdirectories.files.isEmpty());

    const FolderReading files = readFolder(folder.path, false, pattern);
    QVERIFY(files.subdirectories.isEmpty());
    QCOMPARE(namesOf(files.files), folder.matchingFiles);
}

void TestFolderRead::refusesWhatCannotBeListed()
{
    const MixedFolder folder(1);
    const QByteArray file = folder.path + "/Song 0.SPC";
    // A missing folder, a regular file and an empty path must all give a reading marked as not
    // listed, with both lists empty.
    for (const QByteArray& path : { folder.path + "/not there", file, QByteArray() }) {
        const FolderReading reading = readFolder(path, true, QStringLiteral("*"));
        QVERIFY2(!reading.listed, path.constData());
        QVERIFY(reading.subdirectories.isEmpty());
        QVERIFY(reading.files.isEmpty());
    }
}

QTEST_APPLESS_MAIN(TestFolderRead)
#include "test_folderread.moc"
