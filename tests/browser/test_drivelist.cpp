#include "browser/drivelist.h"
#include "browser/volumes.h"

#include <QAbstractItemView>
#include <QDir>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

class TestDriveList : public QObject {
    Q_OBJECT
private slots:
    void volumeKinds_data();
    void volumeKinds();
    void mountPointOfAPath_data();
    void mountPointOfAPath();
    void subtreeMounts_data();
    void subtreeMounts();

    void listsTheRoot();
    void setDriveOfIsSilent();
    void userPickEmits();
    void remembersADirectoryPerDrive();
    void showsOnlyLabelsThatVolumesHave();
    void listsTheHomeFolder();
};

void TestDriveList::volumeKinds_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("mountPoint");
    QTest::addColumn<bool>("listed");

    QTest::newRow("ext4 root") << QByteArray("ext4") << QStringLiteral("/") << true;
    QTest::newRow("overlay root of a container") << QByteArray("overlay") << QStringLiteral("/") << true;
    QTest::newRow("overlay elsewhere")
        << QByteArray("overlay") << QStringLiteral("/var/lib/docker/x/merged") << false;
    QTest::newRow("usb stick") << QByteArray("vfat") << QStringLiteral("/media/me/STICK") << true;
    QTest::newRow("desktop mount in /run/media")
        << QByteArray("exfat") << QStringLiteral("/run/media/me/CARD") << true;
    QTest::newRow("network share") << QByteArray("nfs4") << QStringLiteral("/mnt/music") << true;
    QTest::newRow("tmpfs") << QByteArray("tmpfs") << QStringLiteral("/tmp") << false;
    QTest::newRow("proc") << QByteArray("proc") << QStringLiteral("/proc") << false;
    QTest::newRow("cgroup2") << QByteArray("cgroup2") << QStringLiteral("/sys/fs/cgroup") << false;
    QTest::newRow("devpts") << QByteArray("devpts") << QStringLiteral("/dev/pts") << false;
    QTest::newRow("snap image") << QByteArray("squashfs") << QStringLiteral("/snap/core22/1380") << false;
    QTest::newRow("disk in the system's /run")
        << QByteArray("ext4") << QStringLiteral("/run/credentials") << false;
    QTest::newRow("document portal") << QByteArray("fuse.portal") << QStringLiteral("/run/user/1000/doc")
                                     << false;
    QTest::newRow("name starting like /dev") << QByteArray("ext4") << QStringLiteral("/devices") << true;
}

void TestDriveList::volumeKinds()
{
    QFETCH(QByteArray, type);
    QFETCH(QString, mountPoint);
    QFETCH(bool, listed);
    QCOMPARE(isUserVolume(type, mountPoint), listed);
}

void TestDriveList::mountPointOfAPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mountPoint");

    QTest::newRow("root itself") << QStringLiteral("/") << QStringLiteral("/");
    QTest::newRow("deep on the root") << QStringLiteral("/some/deep/path") << QStringLiteral("/");
    QTest::newRow("the mount point") << QStringLiteral("/media/usb") << QStringLiteral("/media/usb");
    QTest::newRow("inside") << QStringLiteral("/media/usb/music/a") << QStringLiteral("/media/usb");
    QTest::newRow("the longest wins")
        << QStringLiteral("/media/usb/inner/x") << QStringLiteral("/media/usb/inner");
    QTest::newRow("same start, other name") << QStringLiteral("/media/usb2/x") << QStringLiteral("/");
    QTest::newRow("parent of a mount point") << QStringLiteral("/media") << QStringLiteral("/");
}

void TestDriveList::mountPointOfAPath()
{
    QFETCH(QString, path);
    QFETCH(QString, mountPoint);
    const QStringList mounts { QStringLiteral("/"), QStringLiteral("/media/usb/inner"),
        QStringLiteral("/media/usb"), QStringLiteral("/mnt") };
    QCOMPARE(mountPointOf(mounts, path), mountPoint);
}

void TestDriveList::subtreeMounts_data()
{
    QTest::addColumn<QByteArray>("mountinfo");
    QTest::addColumn<QStringList>("subtrees");
    const QByteArray root = "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n";
    QTest::newRow("whole volumes") << root + "40 28 8:17 / /media/me/STICK rw - vfat /dev/sdb1 rw\n"
                                   << QStringList();
    QTest::newRow("a folder bound elsewhere")
        << root + "50 28 254:0 /tmp/.X11-unix /tmp/.X11-unix rw - ext4 /dev/vda rw\n"
        << QStringList { QStringLiteral("/tmp/.X11-unix") };
    QTest::newRow("a file bound (with optional fields)")
        << root + "51 28 254:0 /etc/hostname /etc/hostname rw shared:1 master:2 - ext4 /dev/vda rw\n"
        << QStringList { QStringLiteral("/etc/hostname") };
    QTest::newRow("blank in the mount point")
        << root + "52 28 254:0 /data /mnt/my\\040music rw - ext4 /dev/vda rw\n"
        << QStringList { QStringLiteral("/mnt/my music") };
    QTest::newRow("btrfs subvolume is a volume")
        << root + "53 28 0:40 /@home /home rw - btrfs /dev/sda2 rw,subvolid=257,subvol=/@home\n"
        << QStringList();
    QTest::newRow("a folder of a btrfs subvolume")
        << root + "54 28 0:40 /@home/ann/x /srv/x rw - btrfs /dev/sda2 rw,subvolid=257,subvol=/@home\n"
        << QStringList { QStringLiteral("/srv/x") };
    QTest::newRow("whole volume mounted over a bind")
        << root + "55 28 254:0 /a /mnt/x rw - ext4 /dev/vda rw\n56 55 8:17 / /mnt/x rw - vfat /dev/sdb1 rw\n"
        << QStringList();
    QTest::newRow("broken lines") << QByteArray("garbage\n1 2 3\n\n") << QStringList();
}

void TestDriveList::subtreeMounts()
{
    QFETCH(QByteArray, mountinfo);
    QFETCH(QStringList, subtrees);
    QCOMPARE(subtreeMountPoints(mountinfo), QSet<QString>(subtrees.cbegin(), subtrees.cend()));
}

void TestDriveList::showsOnlyLabelsThatVolumesHave()
{
    DriveList drives;
    const QString home = QDir::homePath();
    const QSet<QString> subtrees = subtreeMountPoints();
    for (int i = 0; i < drives.count(); ++i) {
        const QString mountPoint = drives.itemData(i).toString();
        if (mountPoint == home && drives.itemText(i).endsWith(QStringLiteral("  (home)")))
            continue;
        const QString label = QStorageInfo(mountPoint).name();
        QCOMPARE(drives.itemText(i),
            label.isEmpty() ? mountPoint : mountPoint + QStringLiteral("  [") + label + u']');
        QVERIFY2(mountPoint == u'/' || !subtrees.contains(mountPoint), qPrintable(mountPoint));
    }
}

void TestDriveList::listsTheHomeFolder()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString path = QDir(home.path()).canonicalPath();
    struct HomeFor {
        explicit HomeFor(const QString& path)
            : before(qgetenv("HOME"))
        {
            qputenv("HOME", QFile::encodeName(path));
        }
        ~HomeFor() { qputenv("HOME", before); }
        QByteArray before;
    } homeFor(path);
    DriveList drives;

    const int entry = drives.findData(path);
    QVERIFY(entry >= 0);
    QCOMPARE(drives.itemText(entry), path + QStringLiteral("  (home)"));
    drives.show();
    QVERIFY(QTest::qWaitForWindowExposed(&drives));
    QSignalSpy changed(&drives, &DriveList::driveChanged);
    drives.showPopup();
    QTRY_VERIFY(drives.view()->isVisible());
    drives.view()->setCurrentIndex(drives.model()->index(entry, 0));
    QTest::keyClick(drives.view(), Qt::Key_Return);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toString(), path);
    QCOMPARE(drives.currentDirectoryOf(path), path); // the folder itself
    QCOMPARE(drives.Drive(), path);
    drives.refreshDrives(); // the list is filled again as it opens: the choice stays
    QCOMPARE(drives.Drive(), path);
}

void TestDriveList::listsTheRoot()
{
    DriveList drives;
    QCOMPARE(drives.itemData(0).toString(), QStringLiteral("/"));
    QVERIFY(drives.itemText(0).startsWith(u'/'));
    QStringList mountPoints;
    for (int i = 0; i < drives.count(); ++i)
        mountPoints.append(drives.itemData(i).toString());
    QCOMPARE(mountPoints.count(QStringLiteral("/")), 1);
    QCOMPARE(mountPoints.filter(QStringLiteral("/proc")), QStringList());

    drives.refreshDrives();
    QCOMPARE(drives.itemData(0).toString(), QStringLiteral("/"));
}

void TestDriveList::setDriveOfIsSilent()
{
    DriveList drives;
    QStringList mountPoints;
    for (int i = 0; i < drives.count(); ++i) {
        if (!drives.itemText(i).endsWith(QStringLiteral("  (home)")))
            mountPoints.append(drives.itemData(i).toString());
    }
    QSignalSpy changed(&drives, &DriveList::driveChanged);

    drives.setDriveOf(QStringLiteral("/some/deep/path"));
    QCOMPARE(drives.Drive(), mountPointOf(mountPoints, QStringLiteral("/some/deep/path")));
    for (const QString& mountPoint : mountPoints) {
        drives.setDriveOf(mountPoint + QStringLiteral("/x/y"));
        QCOMPARE(drives.Drive(), mountPoint);
    }
    drives.setDriveOf(QStringLiteral("/"));
    QCOMPARE(drives.Drive(), QStringLiteral("/"));
    QCOMPARE(changed.size(), 0);
}

void TestDriveList::userPickEmits()
{
    DriveList drives;
    drives.show();
    QVERIFY(QTest::qWaitForWindowExposed(&drives));
    QSignalSpy changed(&drives, &DriveList::driveChanged);

    drives.showPopup();
    QTRY_VERIFY(drives.view()->isVisible());
    drives.view()->setCurrentIndex(drives.model()->index(0, 0));
    QTest::keyClick(drives.view(), Qt::Key_Return);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("/"));
}

void TestDriveList::remembersADirectoryPerDrive()
{
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    const QString root = QDir(tree.path()).canonicalPath();
    const QString deep = root + QStringLiteral("/a/b");
    QVERIFY(QDir().mkpath(deep));

    DriveList drives;
    drives.setDriveOf(deep);
    const QString drive = drives.Drive();
    QCOMPARE(drives.currentDirectoryOf(drive), drive);

    drives.rememberDirectory(deep + QStringLiteral("/"));
    QCOMPARE(drives.currentDirectoryOf(drive), deep);
    QCOMPARE(drives.currentDirectoryOf(QStringLiteral("/media/not-mounted")),
        QStringLiteral("/media/not-mounted"));

    // What has gone gives way to what is left of it.
    QVERIFY(QDir(root + QStringLiteral("/a")).removeRecursively());
    QCOMPARE(drives.currentDirectoryOf(drive), root);
}

QTEST_MAIN(TestDriveList)
#include "test_drivelist.moc"
