#include "dirscan.h"

#include "displayname.h"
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

const SharedDirectoryRead*& innermostShared()
{
    static const SharedDirectoryRead* innermost = nullptr;
    return innermost;
}
} // namespace

ListedName listedName(const QByteArray& name)
{
    ListedName listed { name, shownName(name), {} };
    listed.key = sortKey(name, listed.text);
    return listed;
}

bool listedBefore(const ListedName& a, const ListedName& b)
{
    const int byKey = a.key.compare(b.key);
    return byKey != 0 ? byKey < 0 : a.name < b.name;
}

void sortListedNames(std::vector<ListedName>& names)
{
    // Sorted by reference, then moved once: a name is three strings, costly to swap.
    std::vector<ListedName*> order(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        order[i] = &names[i];
    std::sort(order.begin(), order.end(),
        [](const ListedName* a, const ListedName* b) { return listedBefore(*a, *b); });
    std::vector<ListedName> sorted;
    sorted.reserve(names.size());
    for (ListedName* name : order)
        sorted.push_back(std::move(*name));
    names = std::move(sorted);
}

std::optional<DirectoryEntries> readDirectory(const QByteArray& directory)
{
    DirectoryEntries read;
    read.directory = directory;
    struct stat st { };
    if (stat(directory.constData(), &st) == 0) {
        read.modified = st.st_mtim;
        // A directory's size is about what its names take (on most file
        // systems): room for them at once instead of growing step by step.
        const qsizetype room = std::clamp<qsizetype>(st.st_size, 0, qsizetype(64) << 20);
        read.names.reserve(room);
        read.entries.reserve(std::size_t(room / 32));
    }
    clock_gettime(CLOCK_REALTIME, &read.readAt);
    const bool ok = readEntries(directory, [&](const dirent* entry) {
        const auto length = static_cast<int>(std::strlen(entry->d_name));
        read.entries.push_back({ read.names.size(), length, entry->d_type });
        read.names.append(entry->d_name, length + 1);
    });
    if (!ok)
        return std::nullopt;
    return read;
}

std::optional<std::vector<ListedName>> listSubdirectories(const QByteArray& directory)
{
    std::vector<ListedName> names;
    LazyDirectory lazy(directory);
    const bool ok = readEntries(directory, [&](const dirent* entry) {
        if (kindOf(lazy, entry->d_name, entry->d_type) == EntryKind::Directory)
            names.push_back(listedName(QByteArray(entry->d_name)));
    });
    if (!ok)
        return std::nullopt;
    sortListedNames(names);
    return names;
}

std::vector<ListedName> subdirectoriesIn(const DirectoryEntries& read)
{
    std::vector<ListedName> names;
    LazyDirectory directory(read.directory);
    for (const DirectoryEntries::Entry& entry : read.entries) {
        const char* name = read.names.constData() + entry.offset;
        if (kindOf(directory, name, entry.type) == EntryKind::Directory)
            names.push_back(listedName(QByteArray(name, entry.length)));
    }
    sortListedNames(names);
    return names;
}

std::optional<std::vector<ListedName>> listMatchingFiles(const QByteArray& directory, QStringView pattern)
{
    std::vector<ListedName> names;
    LazyDirectory lazy(directory);
    const bool ok = readEntries(directory, [&](const dirent* entry) {
        const QByteArrayView name(entry->d_name);
        if (matchesFilePattern(name, pattern)
            && kindOf(lazy, entry->d_name, entry->d_type) == EntryKind::RegularFile)
            names.push_back(listedName(name.toByteArray()));
    });
    if (!ok)
        return std::nullopt;
    sortListedNames(names);
    return names;
}

std::vector<ListedName> matchingFilesIn(const DirectoryEntries& read, QStringView pattern)
{
    std::vector<ListedName> names;
    LazyDirectory directory(read.directory);
    for (const DirectoryEntries::Entry& entry : read.entries) {
        const QByteArrayView name(read.names.constData() + entry.offset, entry.length);
        if (!matchesFilePattern(name, pattern))
            continue;
        if (kindOf(directory, name.data(), entry.type) == EntryKind::RegularFile)
            names.push_back(listedName(name.toByteArray()));
    }
    sortListedNames(names);
    return names;
}

EntryKind entryKind(const QByteArray& directory, const QByteArray& name)
{
    return kindOfStat(AT_FDCWD, childPath(directory, name).constData());
}

SharedDirectoryRead::SharedDirectoryRead(const DirectoryEntries& read)
    : m_read(read)
    , m_outer(innermostShared())
{
    innermostShared() = this;
}

SharedDirectoryRead::~SharedDirectoryRead()
{
    innermostShared() = m_outer;
}

const DirectoryEntries* SharedDirectoryRead::find(const QByteArray& directory)
{
    for (const SharedDirectoryRead* shared = innermostShared(); shared; shared = shared->m_outer) {
        if (shared->m_read.directory == directory)
            return &shared->m_read;
    }
    return nullptr;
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
