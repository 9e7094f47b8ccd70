/*
 * Parses the text of the mount table into mounts and judges them by file system type and mount
 * point. The two parsers read the same line layout separately: one keeps every mount in order, the
 * other keeps one verdict for each mount point. Paths are unescaped there, so isUserVolume and
 * mountPointOf can compare plain bytes through isInside. Labels take another route: volumeLabels
 * and labelOf both resolve links with realpath, so their device paths meet on the same key. No
 * state is kept between calls.
 */
#include "volumes.h"

#include <QFile>
#include <QHash>

#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
bool isInside(QByteArrayView path, QByteArrayView directory)
{
    // "/" already ends in the slash that the general test looks for after the directory, so that
    // test would refuse "/home" here.
    if (directory == "/")
        return path.startsWith('/');
    // The slash keeps "/devices" out of "/dev". Reading at directory.size() stays in range: a path
    // that starts with directory but differs from it is longer.
    return path == directory || (path.startsWith(directory) && path.at(directory.size()) == '/');
}

// A path field of mountinfo, where blanks, tabs, newlines and backslashes
// stand as three octal digits after a backslash.
QByteArray unescapedPath(QByteArrayView field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](qsizetype at) { return field.at(at) >= '0' && field.at(at) <= '7'; };
        // With "\040" the sum is 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three octal
        // digits after it is copied as it stands.
        if (field.at(i) == '\\' && i + 3 < field.size() && isOctal(i + 1) && isOctal(i + 2)
            && isOctal(i + 3)) {
            bytes.append(static_cast<char>(
                (field.at(i + 1) - '0') * 64 + (field.at(i + 2) - '0') * 8 + (field.at(i + 3) - '0')));
            i += 3;
            continue;
        }
        bytes.append(field.at(i));
    }
    return bytes;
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
    // Types must match whole, so a FUSE type that is not listed, such as "fuse.sshfs", passes on
    // to the mount point tests.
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
    // Starting from "/" gives an answer even when the list is empty or nothing in it holds path.
    QByteArray best = QByteArrayLiteral("/");
    for (const QByteArray& mountPoint : mountPoints) {
        if (mountPoint.size() > best.size() && isInside(path, mountPoint))
            best = mountPoint;
    }
    return best;
}

QSet<QByteArray> subtreeMountPoints(QByteArrayView mountinfo)
{
    QHash<QByteArray, bool> subtree; // mount point -> whether the mount on top is a part
    for (const QByteArray& line : QByteArray(mountinfo.data(), mountinfo.size()).split('\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields varies, so what follows them is found from the lone "-".
        // Six fields come before them, hence an index below 6 marks a malformed line; the empty
        // piece after the last newline gives -1.
        const qsizetype separator = fields.indexOf(QByteArrayLiteral("-"));
        if (fields.size() < 5 || separator < 6)
            continue;
        const QByteArray& root = fields.at(3);
        bool part = root != "/";
        // With root "/@home", the super-options must hold exactly "subvol=/@home" for the mount to
        // count as whole.
        if (part && separator + 3 < fields.size() && fields.at(separator + 1) == "btrfs") {
            for (const QByteArray& option : fields.at(separator + 3).split(',')) {
                if (option == "subvol=" + root)
                    part = false;
            }
        }
        // Inserting replaces an earlier verdict for the same mount point, so the later line, the
        // mount on top, wins.
        subtree.insert(unescapedPath(fields.at(4)), part);
    }
    QSet<QByteArray> parts;
    for (auto it = subtree.cbegin(); it != subtree.cend(); ++it) {
        if (it.value())
            parts.insert(it.key());
    }
    return parts;
}

QSet<QByteArray> subtreeMountPoints()
{
    return subtreeMountPoints(mountTable());
}

QList<MountEntry> mountEntries(QByteArrayView mountinfo)
{
    QList<MountEntry> mounts;
    for (const QByteArray& line : QByteArray(mountinfo.data(), mountinfo.size()).split('\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf(QByteArrayLiteral("-"));
        if (fields.size() < 5 || separator < 6 || separator + 2 >= fields.size())
            continue;
        mounts.append({ unescapedPath(fields.at(4)), fields.at(separator + 1),
            unescapedPath(fields.at(separator + 2)) });
    }
    return mounts;
}

QByteArray mountTable()
{
    QFile mountinfo(QStringLiteral("/proc/self/mountinfo"));
    if (!mountinfo.open(QIODevice::ReadOnly))
        return {};
    return mountinfo.readAll();
}

namespace {
QByteArray resolvedPath(const QByteArray& path)
{
    char resolved[PATH_MAX];
    return realpath(path.constData(), resolved) ? QByteArray(resolved) : QByteArray();
}

// udev writes a label's blanks, slashes and other unsafe ASCII as \xNN.
QString decodedLabel(const QByteArray& name)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i) == '\\' && i + 3 < name.size() && name.at(i + 1) == 'x') {
            bool ok = false;
            const int code = name.mid(i + 2, 2).toInt(&ok, 16);
            // "My\x20Disk" becomes "My Disk". Codes outside 0x20 to 0x7f keep their escape as
            // written.
            if (ok && code >= 0x20 && code < 0x80) {
                bytes.append(static_cast<char>(code));
                i += 3;
                continue;
            }
        }
        bytes.append(name.at(i));
    }
    return QFile::decodeName(bytes);
}
} // namespace

QHash<QByteArray, QString> volumeLabels(const QByteArray& byLabel)
{
    QHash<QByteArray, QString> labels;
    DIR* dir = opendir(byLabel.constData());
    if (!dir)
        return labels;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const QByteArray device = resolvedPath(byLabel + '/' + entry->d_name);
        // A link that cannot be resolved is skipped, so no empty key gets in. When two links lead
        // to one device, the first that readdir returns names it.
        if (!device.isEmpty() && !labels.contains(device))
            labels.insert(device, decodedLabel(QByteArray(entry->d_name)));
    }
    closedir(dir);
    return labels;
}

QString labelOf(const QByteArray& device, const QHash<QByteArray, QString>& labels)
{
    if (!device.startsWith("/dev/") || labels.isEmpty())
        return {};
    // A device that cannot be resolved gives an empty key, which volumeLabels never stores, so the
    // label comes back empty.
    return labels.value(resolvedPath(device));
}
