#include "volumes.h"

namespace {
bool isInside(const QString& path, const QString& directory)
{
    if (directory == u'/')
        return path.startsWith(u'/');
    return path == directory || (path.startsWith(directory) && path.at(directory.size()) == u'/');
}
} // namespace

bool isUserVolume(QByteArrayView fileSystemType, const QString& mountPoint)
{
    static constexpr QByteArrayView pseudo[] = {
        "autofs",
        "binfmt_misc",
        "bpf",
        "cgroup",
        "cgroup2",
        "configfs",
        "debugfs",
        "devpts",
        "devtmpfs",
        "efivarfs",
        "fusectl",
        "hugetlbfs",
        "mqueue",
        "nsfs",
        "pipefs",
        "proc",
        "pstore",
        "ramfs",
        "rpc_pipefs",
        "securityfs",
        "selinuxfs",
        "sockfs",
        "sysfs",
        "tmpfs",
        "tracefs",
        "fuse.gvfsd-fuse",
        "fuse.portal",
        "fuse.lxcfs",
        "nfsd",
    };
    for (QByteArrayView type : pseudo) {
        if (fileSystemType == type)
            return false;
    }
    if (fileSystemType == "overlay" && mountPoint != u'/')
        return false;
    for (const char* system : { "/proc", "/sys", "/dev", "/snap" }) {
        if (isInside(mountPoint, QLatin1String(system)))
            return false;
    }
    // /run holds the system's state, except /run/media, where desktops mount removable media.
    return !isInside(mountPoint, QStringLiteral("/run"))
        || isInside(mountPoint, QStringLiteral("/run/media"));
}

QString mountPointOf(const QStringList& mountPoints, const QString& path)
{
    QString best = QStringLiteral("/");
    for (const QString& mountPoint : mountPoints) {
        if (mountPoint.size() > best.size() && isInside(path, mountPoint))
            best = mountPoint;
    }
    return best;
}
