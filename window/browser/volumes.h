#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// What the drive list takes from the mounted volumes. Paths are bytes.

// False for the pseudo and virtual file systems (proc, sysfs, tmpfs, ...) and
// for mount points in the system's own trees (/proc, /sys, /dev, /run, /snap),
// which hold no user files. An overlay is kept where it is the root, as in a container.
bool isUserVolume(QByteArrayView fileSystemType, const QByteArray& mountPoint);

// The mount point among mountPoints that holds path: the longest one that is
// path itself or one of its ancestors ("/media/usb" holds "/media/usb/a" but
// not "/media/usb2"). Both are clean absolute paths; "/" holds every path.
QByteArray mountPointOf(const QList<QByteArray>& mountPoints, const QByteArray& path);
