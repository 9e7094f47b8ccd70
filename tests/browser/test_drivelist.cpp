#include "browser/drivelist.h"
#include "browser/volumes.h"

#include <QAbstractItemView>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestDriveList : public QObject {
    Q_OBJECT
private slots:
    void volumeKinds_data();
    void volumeKinds();
    void mountPointOfAPath_data();
    void mountPointOfAPath();

    void listsTheRoot();
    void setDriveOfIsSilent();
    void userPickEmits();
    void remembersADirectoryPerDrive();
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
    for (int i = 0; i < drives.count(); ++i)
        mountPoints.append(drives.itemData(i).toString());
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
