#include "dirscan.h"

#include "disk/disklane.h"
#include "filenamematch.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/fsuid.h>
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

// The kind by the entry's type where the directory knows it; links and
// unknown types are asked of stat through the directory's descriptor.
EntryKind kindOf(int directoryFd, const char* name, unsigned char type)
{
    switch (type) {
    case DT_DIR:
        return EntryKind::Directory;
    case DT_REG:
        return EntryKind::RegularFile;
    case DT_LNK:
    case DT_UNKNOWN:
        return kindOfStat(directoryFd, name);
    default:
        return EntryKind::Other;
    }
}

// A directory's entries as the system hands them out, a block at a time.
struct EntryBlock {
    static constexpr std::size_t Bytes = 64 * 1024;
    std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(Bytes);
    std::size_t used = 0;

    // Calls take(entry) for each entry in the block.
    template <typename Take> void forEach(Take take) const
    {
        for (std::size_t at = 0; at < used;) {
            const auto* entry = reinterpret_cast<const dirent64*>(bytes.get() + at);
            take(entry);
            at += entry->d_reclen;
        }
    }
};

// Blocks read on one thread and taken on another, in order: on a big folder
// the names are sorted into the lists while the system reads the next
// block, so that the pass takes about as long as the system's reading alone.
// A few blocks are in flight at most; their memory is used again.
class EntryBlockQueue {
public:
    // A block to read into: a used one, or a new one while few are in flight.
    std::unique_ptr<EntryBlock> emptyBlock()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_empty.empty() || m_blocks < MostBlocks; });
        if (m_empty.empty()) {
            ++m_blocks;
            return std::make_unique<EntryBlock>();
        }
        std::unique_ptr<EntryBlock> block = std::move(m_empty.back());
        m_empty.pop_back();
        return block;
    }
    void giveBack(std::unique_ptr<EntryBlock> block)
    {
        const std::lock_guard lock(m_mutex);
        m_empty.push_back(std::move(block));
        m_changed.notify_all();
    }
    // Hands a read block on; nullptr ends the reading.
    void hand(std::unique_ptr<EntryBlock> block)
    {
        const std::lock_guard lock(m_mutex);
        m_full.push_back(std::move(block));
        m_changed.notify_all();
    }
    // The next read block, or nullptr at the end.
    std::unique_ptr<EntryBlock> next()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_full.empty(); });
        std::unique_ptr<EntryBlock> block = std::move(m_full.front());
        m_full.pop_front();
        return block;
    }

private:
    static constexpr int MostBlocks = 16;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<EntryBlock>> m_full;
    std::vector<std::unique_ptr<EntryBlock>> m_empty;
    int m_blocks = 0;
};

// Calls take(directoryFd, entry) for every entry that is not hidden, in the
// order the system gives them, all on one thread: the calling one for a
// small folder, a thread of its own beside the reading for a big one. False
// when the directory cannot be opened or reading it fails part way.
template <typename Take> bool readEntries(const QByteArray& directory, Take take)
{
    if (directory.isEmpty())
        return false;
    const int fd = open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto takeBlock = [&](const EntryBlock& block) {
        block.forEach([&](const dirent64* entry) {
            if (entry->d_name[0] != '.')
                take(fd, entry);
        });
    };
    EntryBlockQueue queue;
    std::thread taker;
    bool ok = true;
    for (bool first = true;; first = false) {
        std::unique_ptr<EntryBlock> block = queue.emptyBlock();
        const ssize_t got = getdents64(fd, block->bytes.get(), EntryBlock::Bytes);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        block->used = std::size_t(got);
        noteDiskProgress();
        if (first) { // most folders fit in one block
            takeBlock(*block);
            queue.giveBack(std::move(block));
            continue;
        }
        if (!taker.joinable()) {
            // With the reading thread's file-system identity, for the stat of links.
            const auto user = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1)));
            const auto group = static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1)));
            taker = std::thread([&, user, group] {
                setfsgid(group);
                setfsuid(user);
                while (std::unique_ptr<EntryBlock> full = queue.next()) {
                    takeBlock(*full);
                    queue.giveBack(std::move(full));
                }
            });
        }
        queue.hand(std::move(block));
    }
    if (taker.joinable()) {
        queue.hand(nullptr);
        taker.join();
    }
    close(fd);
    return ok;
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
    reading.listed = readEntries(directory, [&](int directoryFd, const dirent64* entry) {
        const QByteArrayView name(entry->d_name);
        const bool fileWanted = filePattern && matchesFilePattern(name, *filePattern);
        if (!subdirectories && !fileWanted)
            return;
        const EntryKind kind = kindOf(directoryFd, entry->d_name, entry->d_type);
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
