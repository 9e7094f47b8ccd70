#include "dirscan.h"

#include "disk/disklane.h"
#include "filenamematch.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
EntryKind kindOfStat(int directoryFd, const char* name)
{
    struct stat st { };
    if (fstatat(directoryFd, name, &st, 0) != 0)
        return errno == ENOENT ? EntryKind::Missing : EntryKind::Other; // ENOENT also for a dangling link
    if (S_ISDIR(st.st_mode))
        return EntryKind::Directory;
    if (S_ISREG(st.st_mode))
        return EntryKind::RegularFile;
    return EntryKind::Other;
}

// Calls take(entry) for every entry that is not hidden; false when the
// directory cannot be opened or reading it fails part way.
template <typename Take> bool readEntries(const QByteArray& directory, Take take)
{
    if (directory.isEmpty())
        return false;
    DIR* dir = opendir(directory.constData());
    if (!dir)
        return false;
    bool ok = true;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            ok = errno == 0;
            break;
        }
        if (entry->d_name[0] != '.')
            take(entry);
    }
    closedir(dir);
    return ok;
}

// A descriptor of a directory opened only when the first entry needs stat.
class LazyDirectory {
public:
    explicit LazyDirectory(const QByteArray& path)
        : m_path(path)
    {
    }
    ~LazyDirectory()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    LazyDirectory(const LazyDirectory&) = delete;
    LazyDirectory& operator=(const LazyDirectory&) = delete;
    int fd()
    {
        if (m_fd == -1)
            m_fd = open(m_path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return m_fd;
    }

private:
    const QByteArray& m_path;
    int m_fd = -1;
};

// The kind by the entry's type where readdir knows it; links and unknown
// types are asked of stat through the directory's descriptor.
EntryKind kindOf(LazyDirectory& directory, const char* name, unsigned char type)
{
    switch (type) {
    case DT_DIR:
        return EntryKind::Directory;
    case DT_REG:
        return EntryKind::RegularFile;
    case DT_LNK:
    case DT_UNKNOWN:
        return kindOfStat(directory.fd(), name);
    default:
        return EntryKind::Other;
    }
}

} // namespace

FolderReading readFolder(
    const QByteArray& directory, bool subdirectories, const std::optional<QString>& filePattern)
{
    FolderReading reading;
    reading.directory = directory;
    reading.filePattern = filePattern;
    struct stat st { };
    if (stat(directory.constData(), &st) == 0)
        reading.modified = st.st_mtim;
    clock_gettime(CLOCK_REALTIME, &reading.readAt);
    LazyDirectory lazy(directory);
    std::size_t seen = 0;
    reading.listed = readEntries(directory, [&](const dirent* entry) {
        if (++seen % 1024 == 0)
            noteDiskProgress();
        const QByteArrayView name(entry->d_name);
        const bool fileWanted = filePattern && matchesFilePattern(name, *filePattern);
        if (!subdirectories && !fileWanted)
            return;
        const EntryKind kind = kindOf(lazy, entry->d_name, entry->d_type);
        if (kind == EntryKind::Directory && subdirectories)
            reading.subdirectories.append(name);
        else if (kind == EntryKind::RegularFile && fileWanted)
            reading.files.append(name);
    });
    if (!reading.listed) {
        reading.subdirectories.clear();
        reading.files.clear();
        return reading;
    }
    reading.subdirectories.sort();
    reading.files.sort();
    return reading;
}

std::optional<NameList> listSubdirectories(const QByteArray& directory)
{
    FolderReading reading = readFolder(directory, true, std::nullopt);
    if (!reading.listed)
        return std::nullopt;
    return std::move(reading.subdirectories);
}

std::optional<NameList> listMatchingFiles(const QByteArray& directory, QStringView pattern)
{
    FolderReading reading = readFolder(directory, false, pattern.toString());
    if (!reading.listed)
        return std::nullopt;
    return std::move(reading.files);
}

bool mayHaveChangedSince(const FolderReading& reading)
{
    // A change made close to a reading may leave the folder's modification
    // time as it was: file systems that keep parts of a second take the time
    // from the kernel's clock tick (at most 10 ms), the others keep whole
    // seconds, two on FAT.
    constexpr qint64 FineTimestampNs = 50'000'000;
    constexpr qint64 CoarseTimestampNs = 2'000'000'000;
    const auto nanoseconds = [](const timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    struct stat st { };
    if (stat(reading.directory.constData(), &st) != 0)
        return true;
    const qint64 granularity = reading.modified.tv_nsec != 0 ? FineTimestampNs : CoarseTimestampNs;
    return nanoseconds(st.st_mtim) != nanoseconds(reading.modified)
        || nanoseconds(reading.readAt) - nanoseconds(reading.modified) < granularity;
}

EntryKind entryKind(const QByteArray& directory, const QByteArray& name)
{
    return kindOfStat(AT_FDCWD, childPath(directory, name).constData());
}

QByteArray cleanAbsolutePath(const QByteArray& path)
{
    const QByteArray absolute = path.startsWith('/') ? path : workingDirectory() + '/' + path;
    QList<QByteArrayView> parts;
    for (qsizetype at = 0; at < absolute.size();) {
        qsizetype end = absolute.indexOf('/', at);
        if (end < 0)
            end = absolute.size();
        const QByteArrayView part(absolute.constData() + at, end - at);
        if (part == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (!part.isEmpty() && part != ".") {
            parts.append(part);
        }
        at = end + 1;
    }
    if (parts.isEmpty())
        return QByteArrayLiteral("/");
    QByteArray clean;
    for (const QByteArrayView part : parts) {
        clean.append('/');
        clean.append(part);
    }
    return clean;
}

QByteArray parentPath(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray childPath(const QByteArray& directory, const QByteArray& name)
{
    if (directory.endsWith('/'))
        return directory + name;
    return directory + '/' + name;
}

QByteArray workingDirectory()
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    for (;;) {
        if (getcwd(buffer.data(), static_cast<size_t>(buffer.size())))
            return QByteArray(buffer.constData());
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}
