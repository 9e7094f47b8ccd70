#include "tag.h"

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file descriptor that is closed when it goes out of scope. A failed
// close is ignored like any other failed step.
class File {
public:
    explicit File(int fd)
        : m_fd(fd)
    {
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept
        : m_fd(other.m_fd)
    {
        other.m_fd = -1;
    }
    File& operator=(File&&) = delete;
    ~File()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    explicit operator bool() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Opens a regular file (or a link to one) without creating, truncating or
// blocking, and refuses anything else before a byte of it is read or written.
// The type is checked once, on the descriptor: a stat() of the path first
// would cost a second path lookup on every call and still leave a gap in
// which the path could change. O_NONBLOCK keeps a FIFO from waiting for its other end and O_NOCTTY keeps a
// terminal from becoming ours; such files are closed again untouched.
File openRegular(const std::filesystem::path& path, int access, struct stat& info)
{
    int fd;
    do {
        fd = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    File file(fd);
    if (file && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)))
        return File(-1);
    return file;
}

// Reads up to size bytes at offset and returns how many arrived.
std::size_t readSomeAt(const File& file, char* buffer, std::size_t size, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(file.fd(), buffer + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// Reads exactly size bytes at offset; false when not all of them are there.
bool readAt(const File& file, void* buffer, std::size_t size, std::uint64_t offset)
{
    return readSomeAt(file, static_cast<char*>(buffer), size, offset) == size;
}

// Writes size bytes at offset, but only when all of them lie inside the
// file's current length: a tag write never grows a file.
void writeAt(
    const File& file, std::uint64_t fileSize, const void* buffer, std::size_t size, std::uint64_t offset)
{
    if (offset + size > fileSize)
        return;
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(file.fd(), in + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

std::array<unsigned char, 2> littleEndian16(std::uint16_t value)
{
    return { static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>(value >> 8) };
}

} // namespace

TagReading ReadTag(const std::filesystem::path& path, std::uint8_t titlePos)
{
    TagReading reading { {}, titlePos, std::string(tagfield::TitleSize, ' '), 0 };
    unsigned char version = 0;

    struct stat info { };
    const File file = openRegular(path, O_RDONLY, info);
    if (!file)
        return reading;

    unsigned char byte = 0;
    if (readAt(file, &byte, 1, tagfield::VersionOffset))
        version = byte;
    std::array<unsigned char, 2> length {};
    if (readAt(file, length.data(), length.size(), tagfield::LengthOffset))
        reading.Seconds = static_cast<std::int16_t>(static_cast<std::uint16_t>(length[0] | (length[1] << 8)));

    switch (version) {
    case '1':
        reading.VersionLabel = "SPC v0.1";
        reading.TitlePos = tagfield::TitlePosV1V2;
        break;
    case '2':
        reading.VersionLabel = "SPC v0.2";
        reading.TitlePos = tagfield::TitlePosV1V2;
        break;
    case '3':
        reading.VersionLabel = "SPC v0.3";
        reading.TitlePos = tagfield::TitlePosV3;
        break;
    default:
        break;
    }

    // Title bytes beyond the end of a short file stay blanks.
    if (reading.TitlePos != 0)
        readSomeAt(file, reading.Title.data(), tagfield::TitleSize, reading.TitlePos - 1u);
    return reading;
}

void WriteTag(const std::filesystem::path& path, std::int16_t seconds, bool fadeOn, std::uint8_t titlePos,
    std::string_view title)
{
    struct stat info { };
    const File file = openRegular(path, O_RDWR, info);
    if (!file)
        return;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size < tagfield::MinTaggedSize)
        return;

    const auto length = littleEndian16(static_cast<std::uint16_t>(seconds));
    writeAt(file, size, length.data(), length.size(), tagfield::LengthOffset);
    const auto fadeHigh = littleEndian16(0);
    writeAt(file, size, fadeHigh.data(), fadeHigh.size(), tagfield::FadeHighOffset);
    const auto fadeLow = littleEndian16(fadeOn ? tagfield::FadeOnMilliseconds : 0);
    writeAt(file, size, fadeLow.data(), fadeLow.size(), tagfield::FadeLowOffset);

    if (titlePos != 0) {
        const std::uint64_t offset = titlePos - 1u;
        static constexpr std::array<char, tagfield::TitleSize> blanks = [] {
            std::array<char, tagfield::TitleSize> b {};
            b.fill(' ');
            return b;
        }();
        writeAt(file, size, blanks.data(), blanks.size(), offset);
        const std::string_view head = title.substr(0, tagfield::TitleSize);
        if (!head.empty())
            writeAt(file, size, head.data(), head.size(), offset);
    }
}
