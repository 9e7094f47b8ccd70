#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// What the drive list takes from the mounted volumes. Paths are bytes.

// False for the pseudo and virtual file systems (proc, sysfs, tmpfs, ...) and
// for mount points in the system's own trees (/proc, /sys, /dev, /run, /snap),
// which hold no user files. An overlay is kept where it is the root, as in a container.
bool isUserVolume(QByteArrayView fileSystemType, const QByteArray& mountPoint);

// The mount point among mountPoints that holds path: the longest one that is
// path itself or one of its ancestors ("/media/usb" holds "/media/usb/a" but
// not "/media/usb2"). Both are clean absolute paths; "/" holds every path.
QByteArray mountPointOf(const QList<QByteArray>& mountPoints, const QByteArray& path);

// The mount points, in the format of /proc/self/mountinfo, that show a part
// of a file system rather than all of it: bind mounts of one folder (a mount
// whose root inside its file system is not "/"). A btrfs subvolume mounted by
// its subvol= option is a whole volume and is not among them. Where a mount
// point is mounted over again, the mount on top decides.
QSet<QByteArray> subtreeMountPoints(QByteArrayView mountinfo);
// The same for this process's mounts; empty where /proc is missing.
QSet<QByteArray> subtreeMountPoints();

// One line of the mount table (/proc/self/mountinfo), its paths unescaped.
struct MountEntry {
    QByteArray mountPoint;
    QByteArray fileSystemType;
    QByteArray device; // the mount's source: a device path, or a name such as "proc"
};
// The mounts in the table's order; a mount point mounted over again appears
// once for each mount, the one on top last.
QList<MountEntry> mountEntries(QByteArrayView mountinfo);
// The mount table of this process, read whole; empty where /proc is missing.
// The kernel makes it without asking any file system.
QByteArray mountTable();

// The labels that volumes carry, from the links of byLabel (udev's
// /dev/disk/by-label): the device each link leads to, links resolved, with
// the label that the link's name gives (udev's \xNN escapes of ASCII decoded).
QHash<QByteArray, QString> volumeLabels(const QByteArray& byLabel = QByteArrayLiteral("/dev/disk/by-label"));
// The label of a mount's device. Only a device in /dev has one: a source such
// as "proc" or "bindfs" is no path, and is never looked up (as a file of the
// folder the program was started in would be).
QString labelOf(const QByteArray& device, const QHash<QByteArray, QString>& labels);
