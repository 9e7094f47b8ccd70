// Fuzz target for the tag code. One input is a short header that picks the
// write, followed by the file's content:
//
//   byte 0      flags: bit 0 fade on; bits 1-2 title position:
//               0 none, 1 position 49, 2 position 79, 3 the value of byte 1
//   byte 1      title position when bits 1-2 are 3 (any value, 0 included)
//   bytes 2-3   seconds, signed 16-bit little-endian
//   byte 4      title length, modulo 32
//   then        the title bytes (fewer when the input ends early)
//   the rest    the file
//
// The content goes into a temporary file, which is read, written and read
// again. Every call is compared with a model of the tag layout kept here,
// and the process aborts on the first difference: a reading that is not
// what the bytes say, a byte outside the written fields that changed, a
// file that changed length, or a descriptor left open.

#include "tag.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Bytes = std::string;

void removeScratch();

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "tag fuzz: %s\n", what);
    removeScratch(); // libFuzzer keeps the input itself
    std::abort();
}

// The temporary file, in a directory of its own that goes at exit (or on a
// failure).
struct Scratch {
    std::string dir;
    std::string file;
    Scratch()
    {
        const char* base = std::getenv("TMPDIR");
        dir = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/verrowin-fuzz-XXXXXX";
        if (::mkdtemp(dir.data()) == nullptr)
            fail("cannot make a temporary directory");
        file = dir + "/input.spc";
    }
    ~Scratch() { remove(); }
    void remove() const
    {
        ::unlink(file.c_str());
        ::rmdir(dir.c_str());
    }
};

const Scratch* liveScratch = nullptr;

void removeScratch()
{
    if (liveScratch != nullptr)
        liveScratch->remove();
}

const Scratch& theScratch()
{
    static const Scratch scratch;
    liveScratch = &scratch;
    return scratch;
}

void store(const std::string& path, const Bytes& content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("cannot create the temporary file");
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("cannot write the temporary file");
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

Bytes load(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("cannot open the temporary file again");
    Bytes content;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("cannot read the temporary file");
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

// The lowest free descriptor: it grows when a call leaves one open.
int lowestFreeDescriptor()
{
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    return fd;
}

// What a reading of content must give: a field is read only when all of its
// bytes are there; title bytes past the end stay blanks.
TagReading modelRead(const Bytes& content, std::uint8_t titlePos)
{
    TagReading r { {}, titlePos, Bytes(tagfield::TitleSize, ' '), 0 };
    const unsigned char version = content.size() > 31 ? static_cast<unsigned char>(content[31]) : 0;
    if (content.size() >= 171)
        r.Seconds = static_cast<std::int16_t>(
            static_cast<unsigned char>(content[169]) | static_cast<unsigned char>(content[170]) << 8);
    if (version == '1' || version == '2' || version == '3') {
        r.VersionLabel = std::string("SPC v0.") + static_cast<char>(version);
        r.TitlePos = version == '3' ? 79 : 49;
    }
    if (r.TitlePos != 0) {
        const std::size_t offset = r.TitlePos - 1u;
        for (std::size_t i = 0; i < tagfield::TitleSize && offset + i < content.size(); ++i)
            r.Title[i] = content[offset + i];
    }
    return r;
}

// The file after a write: nothing at all below 176 bytes; otherwise each
// write in turn, each skipped whole if it would reach past the end.
Bytes modelWrite(
    Bytes content, std::int16_t seconds, bool fadeOn, std::uint8_t titlePos, std::string_view title)
{
    if (content.size() < tagfield::MinTaggedSize)
        return content;
    auto put = [&](std::size_t offset, std::string_view bytes) {
        if (offset + bytes.size() <= content.size())
            content.replace(offset, bytes.size(), bytes);
    };
    const auto s = static_cast<std::uint16_t>(seconds);
    put(169, { std::array<char, 2> { static_cast<char>(s & 0xFF), static_cast<char>(s >> 8) }.data(), 2 });
    put(174, std::string_view("\0\0", 2));
    put(172, fadeOn ? std::string_view("\x70\x10", 2) : std::string_view("\0\0", 2));
    if (titlePos != 0) {
        put(titlePos - 1u, Bytes(tagfield::TitleSize, ' '));
        if (!title.empty())
            put(titlePos - 1u, title.substr(0, tagfield::TitleSize));
    }
    return content;
}

bool same(const TagReading& a, const TagReading& b)
{
    return a.VersionLabel == b.VersionLabel && a.TitlePos == b.TitlePos && a.Title == b.Title
        && a.Seconds == b.Seconds;
}

// True when offset lies in one of the fields a write may touch.
bool inWrittenField(std::size_t offset, std::uint8_t titlePos)
{
    if (offset == 169 || offset == 170 || (offset >= 172 && offset < 176))
        return true;
    return titlePos != 0 && offset >= titlePos - 1u && offset < titlePos - 1u + tagfield::TitleSize;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    auto byte = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0u; };

    const bool fadeOn = (byte(0) & 1u) != 0;
    std::uint8_t titlePos = 0;
    switch ((byte(0) >> 1) & 3u) {
    case 1:
        titlePos = tagfield::TitlePosV1V2;
        break;
    case 2:
        titlePos = tagfield::TitlePosV3;
        break;
    case 3:
        titlePos = static_cast<std::uint8_t>(byte(1));
        break;
    default:
        break;
    }
    const auto seconds = static_cast<std::int16_t>(byte(2) | byte(3) << 8);
    const std::size_t header = std::min<std::size_t>(5, size);
    const std::string_view title = input.substr(header, byte(4) % 32);
    const Bytes content(input.substr(header + title.size()));

    const std::string& path = theScratch().file;
    store(path, content);
    static const int lowestFree = lowestFreeDescriptor();

    if (!same(ReadTag(path, titlePos), modelRead(content, titlePos)))
        fail("the reading differs from the file's bytes");

    WriteTag(path, seconds, fadeOn, titlePos, title);
    const Bytes after = load(path);
    if (after.size() != content.size())
        fail("the write changed the file's length");
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (after[i] != content[i] && !inWrittenField(i, titlePos))
            fail("the write changed a byte outside its fields");
    }
    if (after != modelWrite(content, seconds, fadeOn, titlePos, title))
        fail("the written fields hold other bytes than written");

    const TagReading reading = ReadTag(path, titlePos);
    if (!same(reading, modelRead(after, titlePos)))
        fail("the reading after the write differs from the file's bytes");
    // A title at an odd position may cover the length field it follows.
    const bool titleOverLength
        = titlePos != 0 && titlePos - 1u < 171 && titlePos - 1u + tagfield::TitleSize > 169;
    if (after.size() >= tagfield::MinTaggedSize && !titleOverLength && reading.Seconds != seconds)
        fail("the reading after the write has other seconds than written");

    if (lowestFreeDescriptor() != lowestFree)
        fail("a descriptor was left open");
    return 0;
}
