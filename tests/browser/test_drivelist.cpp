/*
 * Checks which mounted volumes are offered to the user and how DriveList behaves with them. The
 * functions that judge, parse and look up mounts get fixed input, so their results don't depend on
 * the mounts of the machine. The tests of DriveList itself run on the real mounts and therefore
 * compare it with what the same machine reports. Each entry carries its path as bytes in the item
 * data, and that is what Drive() and driveChanged hand out.
 */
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
    void mountTableEntries();
    void labelsOnlyForDevices();

    void listsTheRoot();
    void setDriveOfIsSilent();
    void userPickEmits();
    void remembersADirectoryPerDrive();
    void showsOnlyLabelsThatVolumesHave();
    void listsTheHomeFolder();
};

void TestDriveList::volumeKinds_data()
{
    // Neither column decides alone: the same type can be listed at one mount point and left out at
    // another.
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("mountPoint");
    QTest::addColumn<bool>("listed");

    QTest::newRow("ext4 root") << QByteArray("ext4") << QByteArray("/") << true;
    // In a container the overlay is the root the user sees; elsewhere it is a container's inner
    // mount, so this type is listed at "/" and left out below /var/lib/docker.
    QTest::newRow("overlay root of a container") << QByteArray("overlay") << QByteArray("/") << true;
    QTest::newRow("overlay elsewhere")
        << QByteArray("overlay") << QByteArray("/var/lib/docker/x/merged") << false;
    QTest::newRow("usb stick") << QByteArray("vfat") << QByteArray("/media/me/STICK") << true;
    // Desktops mount removable media under /run/media, so that part of /run is listed, though
    // /run/credentials below is not, even with a type as ordinary as ext4.
    QTest::newRow("desktop mount in /run/media")
        << QByteArray("exfat") << QByteArray("/run/media/me/CARD") << true;
    QTest::newRow("network share") << QByteArray("nfs4") << QByteArray("/mnt/music") << true;
    QTest::newRow("tmpfs") << QByteArray("tmpfs") << QByteArray("/tmp") << false;
    QTest::newRow("proc") << QByteArray("proc") << QByteArray("/proc") << false;
    QTest::newRow("cgroup2") << QByteArray("cgroup2") << QByteArray("/sys/fs/cgroup") << false;
    QTest::newRow("devpts") << QByteArray("devpts") << QByteArray("/dev/pts") << false;
    QTest::newRow("snap image") << QByteArray("squashfs") << QByteArray("/snap/core22/1380") << false;
    QTest::newRow("disk in the system's /run")
        << QByteArray("ext4") << QByteArray("/run/credentials") << false;
    QTest::newRow("document portal") << QByteArray("fuse.portal") << QByteArray("/run/user/1000/doc")
                                     << false;
    // A system folder covers only what lies below it. "/devices" starts with the letters of
    // "/dev", but no separator follows them.
    QTest::newRow("name starting like /dev") << QByteArray("ext4") << QByteArray("/devices") << true;
}

void TestDriveList::volumeKinds()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, mountPoint);
    QFETCH(bool, listed);
    QCOMPARE(isUserVolume(type, mountPoint), listed);
}

void TestDriveList::mountPointOfAPath_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("mountPoint");

    QTest::newRow("root itself") << QByteArray("/") << QByteArray("/");
    QTest::newRow("deep on the root") << QByteArray("/some/deep/path") << QByteArray("/");
    QTest::newRow("the mount point") << QByteArray("/media/usb") << QByteArray("/media/usb");
    QTest::newRow("inside") << QByteArray("/media/usb/music/a") << QByteArray("/media/usb");
    // Three mount points hold this path: "/", "/media/usb" and "/media/usb/inner". The deepest is
    // the volume the file is really on.
    QTest::newRow("the longest wins") << QByteArray("/media/usb/inner/x") << QByteArray("/media/usb/inner");
    // "/media/usb" is a prefix of the text, but the next character is "2" and not a separator, so
    // just "/" remains.
    QTest::newRow("same start, other name") << QByteArray("/media/usb2/x") << QByteArray("/");
    QTest::newRow("parent of a mount point") << QByteArray("/media") << QByteArray("/");
}

void TestDriveList::mountPointOfAPath()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, mountPoint);
    // The inner mount is listed before the outer one, so taking the first match or the last would
    // go wrong: for /media/usb/inner/x these are "/" and "/media/usb".
    const QList<QByteArray> mounts { QByteArray("/"), QByteArray("/media/usb/inner"),
        QByteArray("/media/usb"), QByteArray("/mnt") };
    QCOMPARE(mountPointOf(mounts, path), mountPoint);
}

void TestDriveList::subtreeMounts_data()
{
    QTest::addColumn<QByteArray>("mountinfo");
    QTest::addColumn<QStringList>("subtrees");
    // The fourth field is the folder within the volume that is mounted, the fifth is where it
    // appears. A "/" in the fourth means the whole volume; anything else makes the mount a
    // candidate for the set.
    const QByteArray root = "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n";
    QTest::newRow("whole volumes") << root + "40 28 8:17 / /media/me/STICK rw - vfat /dev/sdb1 rw\n"
                                   << QStringList();
    QTest::newRow("a folder bound elsewhere")
        << root + "50 28 254:0 /tmp/.X11-unix /tmp/.X11-unix rw - ext4 /dev/vda rw\n"
        << QStringList { QStringLiteral("/tmp/.X11-unix") };
    // The number of fields before the lone "-" varies, so the type and the options have to be
    // counted from that dash and not from the start of the line.
    QTest::newRow("a file bound (with optional fields)")
        << root + "51 28 254:0 /etc/hostname /etc/hostname rw shared:1 master:2 - ext4 /dev/vda rw\n"
        << QStringList { QStringLiteral("/etc/hostname") };
    // The kernel writes a blank in a path as a backslash and three octal digits: 040 is 4 x 8 =
    // 32, the code of a space.
    QTest::newRow("blank in the mount point")
        << root + "52 28 254:0 /data /mnt/my\\040music rw - ext4 /dev/vda rw\n"
        << QStringList { QStringLiteral("/mnt/my music") };
    // The mounted folder equals the one named by subvol=, so the subvolume is there as a whole. In
    // the next case /@home/ann/x lies deeper than /@home, which makes it a mere folder.
    QTest::newRow("btrfs subvolume is a volume")
        << root + "53 28 0:40 /@home /home rw - btrfs /dev/sda2 rw,subvolid=257,subvol=/@home\n"
        << QStringList();
    QTest::newRow("a folder of a btrfs subvolume")
        << root + "54 28 0:40 /@home/ann/x /srv/x rw - btrfs /dev/sda2 rw,subvolid=257,subvol=/@home\n"
        << QStringList { QStringLiteral("/srv/x") };
    // Both mounts share /mnt/x, and the later one covers the earlier. What can be seen there is a
    // whole volume, so the mount point must drop out of the set again.
    QTest::newRow("whole volume mounted over a bind")
        << root + "55 28 254:0 /a /mnt/x rw - ext4 /dev/vda rw\n56 55 8:17 / /mnt/x rw - vfat /dev/sdb1 rw\n"
        << QStringList();
    // Lines with too few fields, and empty ones, are passed over.
    QTest::newRow("broken lines") << QByteArray("garbage\n1 2 3\n\n") << QStringList();
}

void TestDriveList::subtreeMounts()
{
    QFETCH(QByteArray, mountinfo);
    QFETCH(QStringList, subtrees);
    QSet<QByteArray> expected;
    for (const QString& path : subtrees)
        expected.insert(QFile::encodeName(path));
    QCOMPARE(subtreeMountPoints(mountinfo), expected);
}

void TestDriveList::mountTableEntries()
{
    // Three usable lines, one broken and one empty. The proc mount is kept: reading the table
    // doesn't select, that is left to isUserVolume().
    const QByteArray table = "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                             "52 28 0:41 / /mnt/my\\040music rw shared:3 - fuse /srv/a\\040b rw\n"
                             "22 28 0:21 / /proc rw - proc proc rw\n"
                             "garbage\n\n";
    const QList<MountEntry> mounts = mountEntries(table);
    QCOMPARE(mounts.size(), 3);
    // The escape is undone in the mount point as well as in the source field after the dash.
    QCOMPARE(mounts.at(1).mountPoint, QByteArray("/mnt/my music"));
    QCOMPARE(mounts.at(1).fileSystemType, QByteArray("fuse"));
    QCOMPARE(mounts.at(1).device, QByteArray("/srv/a b"));
    QCOMPARE(mounts.at(2).device, QByteArray("proc"));
}

// A volume's label comes from the link that names its device; a mount whose
// source is a bare name ("proc", "bindfs") has none, even where the folder
// the program was started in holds an entry of that name leading to a
// labelled device.
void TestDriveList::labelsOnlyForDevices()
{
    // Stands in for the system's folder of label links, in which the name of a link is the label
    // and its target the device. Device files that exist on any Linux system serve as the volumes.
    QTemporaryDir byLabel;
    QTemporaryDir start;
    QVERIFY(byLabel.isValid() && start.isValid());
    // Characters that don't suit a file name are written here as a backslash, "x" and two hex
    // digits; 20 is the blank, so the label reads "My Disk".
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), byLabel.filePath(QStringLiteral("My\\x20Disk"))));
    // A relative target counts from the folder of the link: two steps up from /tmp/x is "/", which
    // leads to /dev/zero.
    QVERIFY(QFile::link(QStringLiteral("../../dev/zero"), byLabel.filePath(QStringLiteral("Other"))));
    // The bait: were "proc" looked up as a path relative to the current directory, it would lead
    // to /dev/null and borrow the label "My Disk".
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), start.filePath(QStringLiteral("proc"))));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(start.path()));
    // Runs however the function is left, a failed check included, so later tests start in the
    // usual directory. Declared after the temporary folders, it also acts before they are removed.
    auto back = qScopeGuard([&] { QDir::setCurrent(before); });

    const QHash<QByteArray, QString> labels = volumeLabels(QFile::encodeName(byLabel.path()));
    QCOMPARE(labelOf("/dev/null", labels), QStringLiteral("My Disk"));
    QCOMPARE(labelOf("/dev/zero", labels), QStringLiteral("Other"));
    // An existing device that no link names has no label.
    QCOMPARE(labelOf("/dev/full", labels), QString());
    QCOMPARE(labelOf("proc", labels), QString());
    QCOMPARE(labelOf("bindfs", labels), QString());
}

void TestDriveList::showsOnlyLabelsThatVolumesHave()
{
    DriveList drives;
    const QString home = QDir::homePath();
    const QSet<QByteArray> subtrees = subtreeMountPoints();
    for (int i = 0; i < drives.count(); ++i) {
        const QString mountPoint = QFile::decodeName(drives.itemData(i).toByteArray());
        // The home entry has its own ending in place of a label. Text and path are both compared,
        // so a volume that merely carries a similar label isn't skipped.
        if (mountPoint == home && drives.itemText(i).endsWith(QStringLiteral("  (home)")))
            continue;
        const QString label = QStorageInfo(mountPoint).name();
        // A volume mounted at /media/a with the label STICK must read "/media/a  [STICK]"; without
        // a label the mount point stands alone.
        QCOMPARE(drives.itemText(i),
            label.isEmpty() ? mountPoint : mountPoint + QStringLiteral("  [") + label + u']');
        // The root is always offered, even where it is only a part of a volume; other bound
        // folders must not appear as drives.
        QVERIFY2(
            mountPoint == u'/' || !subtrees.contains(QFile::encodeName(mountPoint)), qPrintable(mountPoint));
    }
}

void TestDriveList::listsTheHomeFolder()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString text = QDir(home.path()).canonicalPath();
    const QByteArray path = QFile::encodeName(text);
    // Points HOME at the temporary folder for the rest of the test and puts the former value back
    // when it ends, also after a failed check. It has to exist before the DriveList, whose entries
    // are filled in on construction.
    struct HomeFor {
        explicit HomeFor(const QByteArray& path)
            : before(qgetenv("HOME"))
        {
            qputenv("HOME", path);
        }
        ~HomeFor() { qputenv("HOME", before); }
        QByteArray before;
    } homeFor(path);
    DriveList drives;

    const int entry = drives.findData(path);
    QVERIFY(entry >= 0);
    QCOMPARE(drives.itemText(entry), text + QStringLiteral("  (home)"));
    drives.show();
    QVERIFY(QTest::qWaitForWindowExposed(&drives));
    QSignalSpy changed(&drives, &DriveList::driveChanged);
    drives.showPopup();
    // The popup may take a moment to open, so this waits with the event loop running.
    QTRY_VERIFY(drives.view()->isVisible());
    // Goes through the popup's view and its Return key, because driveChanged is tested as the
    // answer to a user's choice.
    drives.view()->setCurrentIndex(drives.model()->index(entry, 0));
    QTest::keyClick(drives.view(), Qt::Key_Return);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toByteArray(), path);
    QCOMPARE(drives.currentDirectoryOf(path), path); // the folder itself
    QCOMPARE(drives.Drive(), path);
    drives.refreshDrives(); // the list is filled again as it opens: the choice stays
    QCOMPARE(drives.Drive(), path);
}

void TestDriveList::listsTheRoot()
{
    DriveList drives;
    // The root has to be the first entry; userPickEmits() relies on it by choosing row 0.
    QCOMPARE(drives.itemData(0).toByteArray(), QByteArray("/"));
    QVERIFY(drives.itemText(0).startsWith(u'/'));
    QList<QByteArray> mountPoints;
    for (int i = 0; i < drives.count(); ++i)
        mountPoints.append(drives.itemData(i).toByteArray());
    // Listed once, whatever else is mounted, while system mounts such as /proc stay out.
    QCOMPARE(mountPoints.count(QByteArray("/")), 1);
    QCOMPARE(mountPoints.count(QByteArray("/proc")), 0);

    drives.refreshDrives();
    QCOMPARE(drives.itemData(0).toByteArray(), QByteArray("/"));
}

void TestDriveList::setDriveOfIsSilent()
{
    DriveList drives;
    QList<QByteArray> mountPoints;
    for (int i = 0; i < drives.count(); ++i) {
        // The home folder is not a mount point, so it is left out of the list from which the
        // expected drives are worked out.
        if (!drives.itemText(i).endsWith(QStringLiteral("  (home)")))
            mountPoints.append(drives.itemData(i).toByteArray());
    }
    QSignalSpy changed(&drives, &DriveList::driveChanged);

    drives.setDriveOf(QByteArray("/some/deep/path"));
    // The path needn't exist; what counts is the longest mount point it begins with, so
    // mountPointOf() can supply the expected answer on any machine.
    QCOMPARE(drives.Drive(), mountPointOf(mountPoints, QByteArray("/some/deep/path")));
    for (const QByteArray& mountPoint : mountPoints) {
        // For /mnt/a this asks for /mnt/a/x/y and must get /mnt/a back. For the root it gives
        // //x/y, so a doubled separator has to be coped with as well.
        drives.setDriveOf(mountPoint + QByteArray("/x/y"));
        QCOMPARE(drives.Drive(), mountPoint);
    }
    drives.setDriveOf(QByteArray("/"));
    QCOMPARE(drives.Drive(), QByteArray("/"));
    // Following a path from the program moves the selection without a signal; compare
    // userPickEmits().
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
    // One pick, one signal, although opening the popup fills the list again.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toByteArray(), QByteArray("/"));
}

void TestDriveList::remembersADirectoryPerDrive()
{
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    const QByteArray root = QFile::encodeName(QDir(tree.path()).canonicalPath());
    const QByteArray deep = root + "/a/b";
    QVERIFY(QDir().mkpath(QFile::decodeName(deep)));

    DriveList drives;
    drives.setDriveOf(deep);
    // Which volume holds the temporary folder differs between machines, so the test asks the list
    // instead of assuming "/".
    const QByteArray drive = drives.Drive();
    // With nothing remembered yet, a drive answers with its own mount point.
    QCOMPARE(drives.currentDirectoryOf(drive), drive);

    // The directory is filed under the drive that holds it, and the separator at its end is
    // dropped.
    drives.rememberDirectory(deep + "/");
    QCOMPARE(drives.currentDirectoryOf(drive), deep);
    // A drive that isn't known comes back as it was given, not as an empty path.
    QCOMPARE(drives.currentDirectoryOf("/media/not-mounted"), QByteArray("/media/not-mounted"));

    // What has gone gives way to what is left of it.
    QVERIFY(QDir(QFile::decodeName(root + "/a")).removeRecursively());
    // With /a and /a/b gone, the search climbs from the remembered path to the first directory
    // that still exists, here the temporary folder, and doesn't fall straight back to the mount
    // point.
    QCOMPARE(drives.currentDirectoryOf(drive), root);
}

QTEST_MAIN(TestDriveList)
#include "test_drivelist.moc"
