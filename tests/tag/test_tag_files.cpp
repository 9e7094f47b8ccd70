// What ReadTag and WriteTag do with paths that are not plain, writable sound
// files: nothing is created, nothing changes, nothing blocks or crashes, and
// every call closes what it opened.

#include "../support/unprivileged.h"
#include "tagfixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tagtest;
using namespace std::chrono_literals;
using namespace std::string_view_literals;

namespace {

// A v0.3 file titled "Corridors of Time", 125 seconds long.
Bytes v3File()
{
    Bytes bytes = patternBytes(300);
    bytes[31] = '3';
    put(bytes, 78, "Corridors of Time   ");
    put(bytes, 169, "\x7D\x00"sv);
    return bytes;
}

// The reading of a file that could not be read, for a caller at callerPos.
void expectNoReading(const TagReading& r, std::uint8_t callerPos)
{
    EXPECT_EQ(r.VersionLabel, "");
    EXPECT_EQ(r.TitlePos, callerPos);
    EXPECT_EQ(r.Title, blanks20);
    EXPECT_EQ(r.Seconds, 0);
}

bool canOpenForWriting(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

TEST(TagFiles, PathsThatNameNoFileCreateNothing)
{
    TempDir dir;
    writeFile(dir / "song.spc", v3File());
    const fs::path paths[] = {
        "", dir / "missing.spc", dir / "missing" / "deeper.spc",
        dir.path().string() + "/song.spc/", // a file is not a directory
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        expectNoReading(readChecked(path, 79), 79);
        writeChecked(path, 125, true, 49, "Title");
        EXPECT_EQ(dir.listing(), "song.spc\n");
        EXPECT_FALSE(fs::exists(dir / "missing"));
    }
    EXPECT_EQ(readFile(dir / "song.spc"), v3File());
}

TEST(TagFiles, DanglingLinkTargetIsNotCreated)
{
    TempDir dir;
    const auto link = dir / "link.spc";
    fs::create_symlink("gone.spc", link);
    expectNoReading(readChecked(link, 49), 49);
    writeChecked(link, 125, true, 49, "Title");
    EXPECT_FALSE(fs::exists(dir / "gone.spc"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(dir.listing(), "link.spc\n");
}

TEST(TagFiles, DirectoryIsNeitherReadNorChanged)
{
    TempDir dir;
    const auto folder = dir / "folder.spc";
    fs::create_directory(folder);
    writeFile(folder / "inside.spc", v3File());
    expectNoReading(readChecked(folder, 0), 0);
    writeChecked(folder, 125, true, 79, "Title");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(dir.listing(), "folder.spc\n");
    EXPECT_EQ(readFile(folder / "inside.spc"), v3File());
}

// A device gives bytes to any read; only regular files hold a tag.
TEST(TagFiles, DeviceIsNotRead)
{
    if (!fs::is_character_file("/dev/zero"))
        GTEST_SKIP() << "no /dev/zero here";
    TempDir dir;
    const auto link = dir / "zero.spc";
    fs::create_symlink("/dev/zero", link);
    for (const auto& path : { fs::path("/dev/zero"), link }) {
        SCOPED_TRACE(path);
        expectNoReading(readChecked(path, 49), 49);
    }
}

// A FIFO that nobody writes to would block an ordinary open for reading
// forever, so the calls run in a child that is killed after a while.
TEST(TagFiles, FifoIsRefusedWithoutBlocking)
{
    TempDir dir;
    const auto fifo = dir / "x.spc";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
    auto calls = [&] {
        const int before = openDescriptorCount();
        const TagReading r = ReadTag(fifo, 49);
        WriteTag(fifo, 125, true, 49, "Title");
        if (openDescriptorCount() != before)
            return 2;
        const bool none = r.VersionLabel.empty() && r.TitlePos == 49 && r.Title == blanks20 && r.Seconds == 0;
        return none ? 0 : 1;
    };
    const int alone = runInChild(calls, 5s);
    EXPECT_NE(alone, -1) << "ReadTag or WriteTag blocked on a FIFO";
    EXPECT_EQ(alone, 0) << "1: a reading came from the FIFO, 2: a descriptor was left open";

    // With a reader at the other end, nothing may arrive there either.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    EXPECT_EQ(runInChild(calls, 5s), 0);
    char byte;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "WriteTag wrote into the FIFO";
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(dir.listing(), "x.spc\n");
}

// A file this process may not write to is still read, and a write changes
// nothing. Root ignores mode bits, so there the file is made immutable, or
// the calls run in a child that has become an unprivileged user.
TEST(TagFiles, ReadOnlyFileIsReadButNeverChanged)
{
    TempDir dir;
    const auto path = dir / "locked.spc";
    writeFile(path, v3File());
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto readThenTryWrite = [&] {
        const TagReading r = ReadTag(path, 0);
        WriteTag(path, 3659, false, 79, "Overwritten");
        return r.Seconds == 125 && r.Title == "Corridors of Time   ";
    };

    ASSERT_TRUE(AsUnprivilegedUser::openToOthers(dir.path().c_str()));
    {
        AsUnprivilegedUser unprivileged;
        if (!unprivileged.holds())
            GTEST_SKIP() << "this process can neither act as an unprivileged user nor is it one";
        ASSERT_FALSE(canOpenForWriting(path));
        const int before = openDescriptorCount();
        EXPECT_TRUE(readThenTryWrite());
        EXPECT_EQ(openDescriptorCount(), before);
    }
    EXPECT_EQ(firstDifference(readFile(path), v3File()), "");
}

TEST(TagFiles, UnusualNamesAreReadAndWritten)
{
    const char* names[] = {
        "with blanks and \"double\" and 'single' quotes.spc",
        "Zeal \xE2\x80\x93 \xC3\x84\xC3\x96\xC3\x9C \xE6\x97\xA5\xE6\x9C\xAC.sp1", // UTF-8
        "caf\xE9 latin-1.SP2", // not UTF-8
        "-leading dash, $dollar, `tick`, back\\slash, semi;colon & star*?.spc",
        "line\nbreak.spc",
    };
    TempDir dir;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto path = dir / name;
        writeFile(path, v3File());
        const TagReading r = readChecked(path, 0);
        EXPECT_EQ(r.VersionLabel, "SPC v0.3");
        EXPECT_EQ(r.Title, "Corridors of Time   ");
        writeChecked(path, 3659, true, r.TitlePos, "Renamed");
        Bytes expected = v3File();
        put(expected, 78, "Renamed             ");
        put(expected, 169, "\x4B\x0E"sv);
        put(expected, 172, "\x70\x10\x00\x00"sv);
        EXPECT_EQ(firstDifference(readFile(path), expected), "");
    }
}

TEST(TagFiles, SymbolicLinkIsReadAndWrittenThrough)
{
    TempDir dir;
    const auto target = dir / "real.spc";
    const auto link = dir / "link.spc";
    writeFile(target, v3File());
    fs::create_symlink("real.spc", link);
    const TagReading r = readChecked(link, 0);
    EXPECT_EQ(r.VersionLabel, "SPC v0.3");
    EXPECT_EQ(r.Seconds, 125);
    EXPECT_EQ(r.Title, "Corridors of Time   ");
    writeChecked(link, 60, false, 79, "Through the link");
    Bytes expected = v3File();
    put(expected, 78, "Through the link    ");
    put(expected, 169, "\x3C\x00"sv);
    put(expected, 172, "\0\0\0\0"sv);
    EXPECT_EQ(firstDifference(readFile(target), expected), "");
    EXPECT_TRUE(fs::is_symlink(link));
}
