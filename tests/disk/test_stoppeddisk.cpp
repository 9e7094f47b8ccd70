// A disk that stops answering (a FUSE mount whose daemon is stopped) freezes
// nothing: the drive list, the directory and the file list, and the tag's
// reading and writing wait on it on lanes, show it honestly meanwhile, and
// take its answer when it comes; Saves wait for it in their order.

#include "../browser/browserfixture.h"
#include "browser/dirlist.h"
#include "browser/drivelist.h"
#include "browser/filelist.h"
#include "disk/tagaccess.h"
#include "form1.h"
#include "stoppeddisk.h"
#include "tag.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
bool g_privateMounts = false;

// A version 0.30 sound file with a title at offset 78.
bool makeTune(const QString& path)
{
    QByteArray bytes(66048, '\0');
    bytes.replace(0, 33, "SNES-SPC700 Sound File Data v0.30");
    bytes.replace(78, 4, "Tune");
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tag fields as WriteTag leaves them: length, fade, title at offset 78.
QByteArray savedFields(int seconds, bool fade, const QByteArray& title)
{
    QByteArray fields;
    fields.append(char(seconds & 0xFF)).append(char((seconds >> 8) & 0xFF));
    fields.append(fade ? QByteArray("\x70\x10", 2) : QByteArray(2, '\0'));
    fields.append((title + QByteArray(20, ' ')).left(20));
    return fields;
}

QByteArray fieldsOf(const QByteArray& file)
{
    return file.mid(169, 2) + file.mid(172, 2) + file.mid(78, 20);
}

constexpr int Answered = 2000; // how long the lists take to show a disk's late answer
} // namespace

class TestStoppedDisk : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void driveListDoesNotWaitForTheDisk();
    void folderShowsAsBeingReadUntilItAnswers();
    void lateAnswerForAFolderLeftIsDropped();
    void mountsAndLinksChangingWhileTheDiskIsStopped();
    void savesWaitForTheDiskInTheirOrder();
    void windowStartsAndBrowsesWhileTheDiskIsStopped();
    void windowStartsInAFolderOfTheStoppedDisk();
    void panelAndSavesKeepTheirFiles();

private:
    // A folder below the test's own, or an entry in it.
    QString at(const char* folder, const char* name) const
    {
        const QString path = m_path + u'/' + QLatin1String(folder);
        return name ? path + u'/' + QLatin1String(name) : path;
    }
    QString src(const char* name = nullptr) const { return at("src", name); } // what the disk mirrors
    QString mnt(const char* name = nullptr) const { return at("mnt", name); } // the disk
    QString here(const char* name = nullptr) const { return at("here", name); } // a healthy folder
    bool froze() const { return m_watch->froze(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<StoppedDisk> m_disk;
    std::unique_ptr<FreezeWatch> m_watch;
    std::unique_ptr<QTimer> m_beats;
};

void TestStoppedDisk::init()
{
    if (const QString why = StoppedDisk::unavailable(g_privateMounts); !why.isEmpty())
        QSKIP(qPrintable(why));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = QDir(m_dir->path()).canonicalPath();
    QVERIFY(makeDir(src("folder/sub")) && makeDir(mnt()) && makeDir(here("sub")));
    QVERIFY(makeFile(src("folder/a.spc")) && makeFile(here("b.spc")));
    QVERIFY(makeTune(src("one.spc")) && makeTune(src("two.spc")));
    m_disk = std::make_unique<StoppedDisk>(bytes(src()), bytes(mnt()));
    QVERIFY2(m_disk->isMounted(), "bindfs did not mount");
    m_watch = std::make_unique<FreezeWatch>(*m_disk);
    m_beats = std::make_unique<QTimer>();
    connect(m_beats.get(), &QTimer::timeout, m_beats.get(), [this] { m_watch->beat(); });
    m_beats->start(20);
}

void TestStoppedDisk::cleanup()
{
    m_beats.reset();
    m_watch.reset();
    m_disk.reset(); // continued and unmounted, before the files go
    m_dir.reset();
}

void TestStoppedDisk::driveListDoesNotWaitForTheDisk()
{
    const QByteArray point = bytes(mnt());
    m_disk->stop();
    DriveList drives;
    QVERIFY(!froze());
    // Not known to be ready, nor to be gone: listed, without a label.
    const int entry = drives.findData(point);
    QVERIFY(entry >= 0);
    QCOMPARE(drives.itemText(entry), QFile::decodeName(point));
    drives.show();
    QVERIFY(QTest::qWaitForWindowExposed(&drives));
    drives.showPopup(); // the volumes are read again as the list opens
    QTest::qWait(100);
    QVERIFY(!froze());
    drives.hidePopup();

    QSignalSpy answered(Volumes::instance(), &Volumes::answered);
    m_disk->answer();
    QTRY_VERIFY_WITH_TIMEOUT(answered.size() > 0, Answered);
    QVERIFY(drives.findData(point) >= 0);
}

void TestStoppedDisk::folderShowsAsBeingReadUntilItAnswers()
{
    DirList dirs;
    FileList files;
    files.setPattern(QStringLiteral("*.SP?"));
    QVERIFY(dirs.setPath(bytes(here())) && files.setPath(bytes(here())));
    dirs.show();
    files.show();

    m_disk->stop();
    QVERIFY(dirs.setPath(bytes(mnt("folder"))));
    QVERIFY(files.setPath(bytes(mnt("folder"))));
    QVERIFY(!froze());
    QCOMPARE(dirs.Path(), bytes(mnt("folder")));
    QCOMPARE(files.Path(), bytes(mnt("folder")));
    QVERIFY(dirs.isReading() && files.isReading());
    QCOMPARE(subdirectoryRows(dirs), QStringList()); // nothing of the folder before stays
    QCOMPARE(rows(files), QStringList());
    QTest::qWait(200);
    QVERIFY(!froze());
    QVERIFY(dirs.isReading() && files.isReading());

    m_disk->answer();
    QTRY_COMPARE_WITH_TIMEOUT(subdirectoryRows(dirs), QStringList { QStringLiteral("sub") }, Answered);
    QTRY_COMPARE_WITH_TIMEOUT(rows(files), QStringList { QStringLiteral("a.spc") }, Answered);
    QVERIFY(!dirs.isReading() && !files.isReading());
    // And followed from then on.
    QVERIFY(makeFile(mnt("folder/c.spc")));
    QTRY_COMPARE_WITH_TIMEOUT(
        rows(files), (QStringList { QStringLiteral("a.spc"), QStringLiteral("c.spc") }), Answered);
}

void TestStoppedDisk::lateAnswerForAFolderLeftIsDropped()
{
    DirList dirs;
    FileList files;
    files.setPattern(QStringLiteral("*.SP?"));
    m_disk->stop();
    QVERIFY(dirs.setPath(bytes(mnt("folder"))) && files.setPath(bytes(mnt("folder"))));
    QVERIFY(dirs.isReading());
    // The user goes elsewhere meanwhile: listed at once, as on any disk.
    QVERIFY(dirs.setPath(bytes(here())) && files.setPath(bytes(here())));
    QVERIFY(!froze());
    QCOMPARE(subdirectoryRows(dirs), QStringList { QStringLiteral("sub") });
    QCOMPARE(rows(files), QStringList { QStringLiteral("b.spc") });
    QVERIFY(!dirs.isReading() && !files.isReading());

    m_disk->answer();
    QTest::qWait(500);
    QCOMPARE(dirs.Path(), bytes(here()));
    QCOMPARE(subdirectoryRows(dirs), QStringList { QStringLiteral("sub") });
    QCOMPARE(files.Path(), bytes(here()));
    QCOMPARE(rows(files), QStringList { QStringLiteral("b.spc") });
}

void TestStoppedDisk::mountsAndLinksChangingWhileTheDiskIsStopped()
{
    // One list on the stopped disk, one on a healthy folder.
    FileList onDisk;
    onDisk.setPattern(QStringLiteral("*.SP?"));
    QVERIFY(onDisk.setPath(bytes(mnt("folder"))));
    QCOMPARE(rows(onDisk), QStringList { QStringLiteral("a.spc") });
    FileList healthy;
    healthy.setPattern(QStringLiteral("*.SP?"));
    QVERIFY(healthy.setPath(bytes(here())));
    m_disk->stop();

    // A volume mounted and unmounted elsewhere makes each list look at its folder again.
    QVERIFY(makeDir(here("volume")));
    if (mount("verrowin-test", bytes(here("volume")).constData(), "tmpfs", 0, "size=1m") == 0) {
        QTest::qWait(100);
        QVERIFY(umount(bytes(here("volume")).constData()) == 0);
    }
    // A link into the stopped disk appears in the healthy folder.
    QVERIFY(makeLink(mnt("folder/a.spc"), here("link.spc")));
    QTest::qWait(300);
    QVERIFY(!froze());
    QCOMPARE(rows(healthy), QStringList { QStringLiteral("b.spc") }); // not known yet what the link is

    m_disk->answer();
    QTRY_COMPARE_WITH_TIMEOUT(
        rows(healthy), (QStringList { QStringLiteral("b.spc"), QStringLiteral("link.spc") }), Answered);
    QCOMPARE(rows(onDisk), QStringList { QStringLiteral("a.spc") });
}

void TestStoppedDisk::savesWaitForTheDiskInTheirOrder()
{
    const QByteArray one = fileBytes(src("one.spc"));
    const QByteArray two = fileBytes(src("two.spc"));
    std::optional<TagReading> healthyReading;
    std::optional<TagReading> lateReading;
    {
        TagAccess tags;
        // A healthy volume is not held up by the stopped one.
        QVERIFY(makeTune(here("three.spc")));
        m_disk->stop();
        tags.write(bytes(mnt("one.spc")), 100, false, 79, "First");
        tags.write(bytes(mnt("one.spc")), 200, true, 79, "Second");
        tags.write(bytes(mnt("two.spc")), 300, false, 79, "Other");
        tags.read(bytes(mnt("one.spc")), 79, [&](const TagReading& reading) { lateReading = reading; });
        tags.write(bytes(here("three.spc")), 400, false, 79, "Healthy");
        tags.read(bytes(here("three.spc")), 79, [&](const TagReading& reading) { healthyReading = reading; });
        QVERIFY(!froze());
        QVERIFY(healthyReading); // read within the call
        QCOMPARE(healthyReading->Seconds, 400);
        QCOMPARE(fieldsOf(fileBytes(here("three.spc"))), savedFields(400, false, "Healthy"));
        QVERIFY(tags.hasPendingWrites());
        QVERIFY(!lateReading);
        QCOMPARE(fileBytes(src("one.spc")), one);
        QCOMPARE(fileBytes(src("two.spc")), two);

        m_disk->answer();
        QTRY_VERIFY_WITH_TIMEOUT(!tags.hasPendingWrites(), Answered);
        QTRY_VERIFY_WITH_TIMEOUT(lateReading.has_value(), Answered);
    }
    // Each file got its own Saves, the last one last; nothing else changed.
    const QByteArray savedOne = fileBytes(src("one.spc"));
    QCOMPARE(fieldsOf(savedOne), savedFields(200, true, "Second"));
    QCOMPARE(fieldsOf(fileBytes(src("two.spc"))), savedFields(300, false, "Other"));
    QCOMPARE(savedOne.size(), one.size());
    QCOMPARE(savedOne.left(78), one.left(78));
    QCOMPARE(savedOne.mid(176), one.mid(176));
    // The reading made after the Saves read what they wrote.
    QCOMPARE(lateReading->Seconds, 200);
}

namespace {
// Clicks the row of view that shows name; false where there is none.
bool clickRow(QAbstractItemView* view, const QString& name)
{
    const auto found
        = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(found.first()).center());
    return true;
}

// The window, started in a folder, until the test ends.
struct WindowIn {
    explicit WindowIn(const QString& folder)
        : previous(QDir::currentPath())
    {
        QDir::setCurrent(folder);
        form = std::make_unique<Form1>();
        form->show();
    }
    ~WindowIn()
    {
        form.reset();
        QDir::setCurrent(previous);
    }
    template <typename T> T* control(const char* name) const
    {
        return form->findChild<T*>(QLatin1String(name));
    }
    QString previous;
    std::unique_ptr<Form1> form;
};
} // namespace

void TestStoppedDisk::windowStartsAndBrowsesWhileTheDiskIsStopped()
{
    m_disk->stop();
    WindowIn window(here());
    QVERIFY(QTest::qWaitForWindowExposed(window.form.get()));
    QVERIFY(!froze());
    auto* dir1 = window.control<DirList>("Dir1");
    auto* file1 = window.control<FileList>("file1");
    QCOMPARE(rows(*file1), QStringList { QStringLiteral("b.spc") });

    // Opening a folder of the stopped disk: both lists stand on it, as being read.
    QVERIFY(dir1->setPath(bytes(mnt("folder"))));
    QVERIFY(!froze());
    QCOMPARE(file1->Path(), bytes(mnt("folder")));
    QVERIFY(dir1->isReading() && file1->isReading());
    QTest::qWait(200);
    QVERIFY(!froze());

    m_disk->answer();
    QTRY_COMPARE_WITH_TIMEOUT(rows(*file1), QStringList { QStringLiteral("a.spc") }, Answered);
    QTRY_COMPARE_WITH_TIMEOUT(subdirectoryRows(*dir1), QStringList { QStringLiteral("sub") }, Answered);
}

void TestStoppedDisk::windowStartsInAFolderOfTheStoppedDisk()
{
    {
        QFile songs(src("folder/songs.txt"));
        QVERIFY(songs.open(QIODevice::WriteOnly) && songs.write("Zelda\r\n") == 7);
    }
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mnt("folder")));
    auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    m_disk->stop();
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!froze());
    auto* file1 = form.findChild<FileList*>(QStringLiteral("file1"));
    auto* songList = form.findChild<QPlainTextEdit*>(QStringLiteral("Text2"));
    QCOMPARE(file1->Path(), bytes(mnt("folder")));

    m_disk->answer();
    QTRY_COMPARE_WITH_TIMEOUT(rows(*file1), QStringList { QStringLiteral("a.spc") }, Answered);
    QTRY_VERIFY_WITH_TIMEOUT(songList->toPlainText().startsWith(QStringLiteral("Zelda")), Answered);
}

void TestStoppedDisk::panelAndSavesKeepTheirFiles()
{
    QVERIFY(makeTune(here("here.spc")));
    WindowIn window(here());
    QVERIFY(QTest::qWaitForWindowExposed(window.form.get()));
    auto* dir1 = window.control<DirList>("Dir1");
    auto* file1 = window.control<FileList>("file1");
    auto* title = window.control<QLineEdit>("Text1");
    auto* save = window.control<QPushButton>("Command3");
    QVERIFY(dir1->setPath(bytes(mnt())));
    QCOMPARE(rows(*file1), (QStringList { QStringLiteral("one.spc"), QStringLiteral("two.spc") }));
    QVERIFY(clickRow(file1, QStringLiteral("one.spc")));
    QCOMPARE(title->text(), QStringLiteral("Tune"));

    // Two Saves into one file, one into another, while the disk is stopped.
    m_disk->stop();
    title->setText(QStringLiteral("First"));
    QTest::mouseClick(save, Qt::LeftButton);
    title->setText(QStringLiteral("Second"));
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(clickRow(file1, QStringLiteral("two.spc"))); // its reading waits behind the Saves
    QCOMPARE(title->text(), QStringLiteral("Second"));
    title->setText(QStringLiteral("Other"));
    QTest::mouseClick(save, Qt::LeftButton);
    // A reading asked for, and then another file chosen on a healthy disk.
    QVERIFY(clickRow(file1, QStringLiteral("one.spc")));
    QVERIFY(dir1->setPath(bytes(here())));
    QVERIFY(clickRow(file1, QStringLiteral("here.spc")));
    QCOMPARE(title->text(), QStringLiteral("Tune"));
    title->setText(QStringLiteral("Shown"));
    QVERIFY(!froze());
    QCOMPARE(fileBytes(src("one.spc")).mid(78, 20), QByteArray("Tune").leftJustified(20, '\0'));

    m_disk->answer();
    QTRY_COMPARE_WITH_TIMEOUT(
        fieldsOf(fileBytes(src("two.spc"))).mid(4), savedFields(0, false, "Other").mid(4), Answered);
    QCOMPARE(fieldsOf(fileBytes(src("one.spc"))).mid(4), savedFields(0, false, "Second").mid(4));
    QTest::qWait(200);
    QCOMPARE(title->text(), QStringLiteral("Shown")); // the late reading of one.spc was not shown
}

int main(int argc, char* argv[])
{
    // First, while this is the only thread: the disk's mount must never be
    // seen outside this process.
    g_privateMounts = enterPrivateMounts();
    QApplication app(argc, argv);
    TestStoppedDisk test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_stoppeddisk.moc"
