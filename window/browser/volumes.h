#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSet>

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
