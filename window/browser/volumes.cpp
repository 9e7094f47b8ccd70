#include "volumes.h"

namespace {
bool isInside(QByteArrayView path, QByteArrayView directory)
{
    if (directory == "/")
        return path.startsWith('/');
    return path == directory || (path.startsWith(directory) && path.at(directory.size()) == '/');
}
} // namespace

bool isUserVolume(QByteArrayView fileSystemType, const QByteArray& mountPoint)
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
    if (fileSystemType == "overlay" && mountPoint != "/")
        return false;
    for (const char* system : { "/proc", "/sys", "/dev", "/snap" }) {
        if (isInside(mountPoint, system))
            return false;
    }
    // /run holds the system's state, except /run/media, where desktops mount removable media.
    return !isInside(mountPoint, "/run") || isInside(mountPoint, "/run/media");
}

QByteArray mountPointOf(const QList<QByteArray>& mountPoints, const QByteArray& path)
{
    QByteArray best = QByteArrayLiteral("/");
    for (const QByteArray& mountPoint : mountPoints) {
        if (mountPoint.size() > best.size() && isInside(path, mountPoint))
            best = mountPoint;
    }
    return best;
}
