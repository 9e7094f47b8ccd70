// The tag bytes themselves: where each field lies for each version digit,
// how lengths and the fade are encoded, how a title is written, what a
// short file yields, and that a write touches nothing but its fields.

#include "tagfixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>

using namespace tagtest;
using namespace std::string_view_literals;

namespace {

// A 256-byte file of Pattern bytes with the given version digit and a
// stored length of 125 seconds.
Bytes taggedFile(unsigned char digit)
{
    // Offsets count from 0: the digit is the 32nd byte, and the length lies at 169 and 170, low
    // byte first, so 7D 00 is 125.
    Bytes bytes = patternBytes(256);
    bytes[31] = static_cast<char>(digit);
    put(bytes, 169, "\x7D\x00"sv);
    return bytes;
}

} // namespace

// For the known digits, each caller's position differs from the one expected back, so a reading
// that merely returned the caller's value would fail.
TEST(TagRead, VersionDigitChoosesLabelAndTitlePosition)
{
    struct Case {
        unsigned char digit;
        std::uint8_t callerPos;
        const char* label;
        std::uint8_t pos;
    };
    const Case cases[] = {
        { 0x31, 0, "SPC v0.1", 49 },
        { 0x31, 79, "SPC v0.1", 49 },
        { 0x32, 0, "SPC v0.2", 49 },
        { 0x32, 79, "SPC v0.2", 49 },
        { 0x33, 0, "SPC v0.3", 79 },
        { 0x33, 49, "SPC v0.3", 79 },
        // Unknown digits keep the caller's position and read there.
        { 0x30, 79, "", 79 },
        { 0x3A, 49, "", 49 },
        { 0xFF, 101, "", 101 },
        { 0x00, 79, "", 79 },
        { 0x34, 0, "", 0 },
        { 0x30, 0, "", 0 },
    };
    TempDir dir;
    const auto path = dir / "song.spc";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "digit " << hex(std::string(1, static_cast<char>(c.digit)))
                                        << ", caller's position " << int(c.callerPos));
        const Bytes file = taggedFile(c.digit);
        writeFile(path, file);
        const TagReading r = readChecked(path, c.callerPos);
        EXPECT_EQ(r.VersionLabel, c.label);
        EXPECT_EQ(r.TitlePos, c.pos);
        // Title positions count from 1, so 49 means offset 48. Position 0 means no title, which
        // must read as twenty blanks; without that case the subtraction would give an offset far
        // past the end.
        EXPECT_EQ(r.Title, c.pos == 0 ? blanks20 : file.substr(c.pos - 1u, 20));
        EXPECT_EQ(r.Seconds, 125);
        EXPECT_EQ(readFile(path), file) << "a reading changed the file";
    }
}

// Rows cover both ends of the signed range. For example, 4B 0E is 0x0E4B, which is 14 * 256 + 75 =
// 3659, and 00 80 is 0x8000, which reads as -32768.
TEST(TagRead, LengthIsSigned16BitLittleEndian)
{
    struct Case {
        std::string_view stored;
        std::int16_t seconds;
    };
    // The sv suffix keeps the zero bytes: converted from a plain literal, "\x7D\x00" would end
    // after its first byte.
    const Case cases[] = {
        { "\x7D\x00"sv, 125 },
        { "\x4B\x0E"sv, 3659 },
        { "\xFF\x7F"sv, 32767 },
        { "\x00\x80"sv, -32768 },
        { "\xFF\xFF"sv, -1 },
        { "\x00\x01"sv, 256 },
    };
    TempDir dir;
    const auto path = dir / "song.spc";
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.stored));
        Bytes file = taggedFile('1');
        put(file, 169, c.stored);
        file[171] = '\x01'; // the third length byte is not part of the value
        writeFile(path, file);
        EXPECT_EQ(readChecked(path, 0).Seconds, c.seconds);
    }
}

TEST(TagWrite, LengthBytesAndNeverTheThirdOne)
{
    struct Case {
        std::int16_t seconds;
        std::string_view stored;
    };
    const Case cases[] = {
        { 3659, "\x4B\x0E"sv }, // 60:59, the most the spinners allow
        { 125, "\x7D\x00"sv },
        { 0, "\x00\x00"sv },
        { -1, "\xFF\xFF"sv },
        { 32767, "\xFF\x7F"sv },
        { -32768, "\x00\x80"sv },
    };
    TempDir dir;
    const auto path = dir / "song.spc";
    for (const auto& c : cases) {
        // Three different values, so that a write of a fixed byte or of a sign extension here
        // shows in at least one run: for -1 an extension would store FF, which differs from 00 and
        // A5.
        for (const char third : { '\x00', '\xA5', '\xFF' }) {
            SCOPED_TRACE(testing::Message() << c.seconds << " seconds, third byte " << hex({ &third, 1 }));
            Bytes before = taggedFile('2');
            before[171] = third;
            writeFile(path, before);
            // Position 0 keeps the title out of the test, and the fade is off, so its four bytes
            // at 172 are expected to become zero.
            writeChecked(path, c.seconds, false, 0, "");
            // The expectation starts as a copy of the old file and gets just the written fields,
            // so a stray change anywhere else fails the comparison too.
            Bytes expected = before;
            put(expected, 169, c.stored);
            put(expected, 172, "\0\0\0\0"sv);
            EXPECT_EQ(firstDifference(readFile(path), expected), "");
        }
    }
}

// The held values include both encodings the test expects, so each setting is written over itself,
// over its opposite and over unrelated bytes.
TEST(TagWrite, FadeFieldIsOverwrittenWhateverItHeld)
{
    const std::string_view held[]
        = { "\0\0\0\0"sv, "\xFF\xFF\xFF\xFF"sv, "\x70\x10\x00\x00"sv, "\x12\x34\x56\x78"sv };
    TempDir dir;
    const auto path = dir / "song.spc";
    for (const bool fadeOn : { true, false }) {
        for (const auto old : held) {
            SCOPED_TRACE(testing::Message() << "fade " << (fadeOn ? "on" : "off") << " over " << hex(old));
            Bytes before = taggedFile('1');
            put(before, 172, old);
            writeFile(path, before);
            // 125 is the length the file already holds, so the fade field is the only one that can
            // change.
            writeChecked(path, 125, fadeOn, 0, "");
            Bytes expected = before;
            put(expected, 172, fadeOn ? "\x70\x10\x00\x00"sv : "\0\0\0\0"sv);
            EXPECT_EQ(firstDifference(readFile(path), expected), "");
        }
    }
}

// Each row starts from a field with other content, so bytes left over from a longer old title show
// up. Where old is just "x", the other 19 bytes are still pattern bytes, none of them blank.
TEST(TagWrite, TitleIsBlankedThenWrittenAtMostTwentyBytes)
{
    struct Case {
        unsigned char digit;
        std::uint8_t pos;
        std::string_view old; // what the field held before
        std::string_view title;
        std::string_view field; // what it must hold after
    };
    // Rows with NUL bytes need the sv suffix, since a plain literal converted to string_view ends
    // at the first NUL.
    const Case cases[] = {
        { '1', 49, "Some Older Title 123", "Hello", "Hello               " },
        { '3', 79, "Some Older Title 123", "Hello", "Hello               " },
        { '2', 49, "x", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ABCDEFGHIJKLMNOPQRST" },
        { '3', 79, "x", "Exactly twenty bytes", "Exactly twenty bytes" },
        { '1', 49, "Old\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv, "New", "New                 " },
        { '1', 49, "Some Older Title 123", "", "                    " },
        // Bytes go through unchanged, one per character.
        { '1', 49, "x", "Caf\xE9 \x01\x7F\xFF"sv, "Caf\xE9 \x01\x7F\xFF            "sv },
        { '1', 49, "x", "A\0B"sv, "A\0B                 "sv },
        // The position given is used whatever the file's digit says.
        { '1', 79, "Some Older Title 123", "Moved", "Moved               " },
        { '3', 49, "Some Older Title 123", "Moved", "Moved               " },
    };
    TempDir dir;
    const auto path = dir / "song.spc";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "title " << hex(c.title) << " at " << int(c.pos));
        // Guards the table itself: a field typed too short would leave pattern bytes in the
        // expectation and blame WriteTag for a typing slip.
        ASSERT_EQ(c.field.size(), 20u) << "bad table row";
        Bytes before = taggedFile(c.digit);
        put(before, c.pos - 1u, c.old);
        writeFile(path, before);
        writeChecked(path, 125, true, c.pos, c.title);
        Bytes expected = before;
        put(expected, 169, "\x7D\x00"sv);
        put(expected, 172, "\x70\x10\x00\x00"sv);
        put(expected, c.pos - 1u, c.field);
        EXPECT_EQ(firstDifference(readFile(path), expected), "");
    }
}

// The length (60 is 3C 00) and the fade must still be written when the title is skipped.
TEST(TagWrite, TitlePositionZeroLeavesTitleBytesAlone)
{
    TempDir dir;
    const auto path = dir / "song.spc";
    for (const unsigned char digit : { '1', '3', '0' }) {
        const Bytes before = taggedFile(digit);
        writeFile(path, before);
        writeChecked(path, 60, true, 0, "Never written");
        Bytes expected = before;
        put(expected, 169, "\x3C\x00"sv);
        put(expected, 172, "\x70\x10\x00\x00"sv);
        EXPECT_EQ(firstDifference(readFile(path), expected), "") << "digit " << digit;
        // Reads back with position 0 and compares 13 bytes, the length of "Never written". Digit
        // '1' moves the reading to offset 48 and '3' to offset 78, where the old bytes must stand;
        // '0' is unknown, so the position stays 0 and the title is blank.
        EXPECT_EQ(readChecked(path, 0).Title.substr(0, 13),
            digit == '0' ? blanks20.substr(0, 13) : before.substr(digit == '3' ? 78 : 48, 13));
    }
}

// A field whose bytes are not all in the file keeps its start value; title
// bytes past the end stay blanks.
TEST(TagRead, ShortFiles)
{
    struct Case {
        std::size_t size;
        std::uint8_t callerPos;
        const char* label;
        std::uint8_t pos;
        std::size_t titleBytes; // how many title bytes come from the file
        std::int16_t seconds;
    };
    // The sizes lie around the field borders. With digit '3' the title starts at offset 78, so a
    // 90-byte file holds 90 - 78 = 12 title bytes and the last 8 stay blank. The length needs
    // offsets 169 and 170, so 170 bytes yield 0 and 171 yield 125.
    const Case cases[] = {
        { 0, 49, "", 49, 0, 0 },
        { 31, 79, "", 79, 0, 0 }, // the version byte is the 32nd
        { 31, 0, "", 0, 0, 0 },
        { 32, 0, "SPC v0.3", 79, 0, 0 },
        { 60, 0, "SPC v0.3", 79, 0, 0 },
        { 90, 0, "SPC v0.3", 79, 12, 0 },
        { 100, 0, "SPC v0.3", 79, 20, 0 },
        { 170, 0, "SPC v0.3", 79, 20, 0 }, // one length byte of two
        { 171, 0, "SPC v0.3", 79, 20, 125 },
    };
    TempDir dir;
    const auto path = dir / "short.spc";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes");
        Bytes file = taggedFile('3');
        file.resize(c.size);
        writeFile(path, file);
        const TagReading r = readChecked(path, c.callerPos);
        EXPECT_EQ(r.VersionLabel, c.label);
        EXPECT_EQ(r.TitlePos, c.pos);
        Bytes title = blanks20;
        // The check is needed because substr throws when the start lies past the end, as offset 78
        // does in a 60-byte file.
        if (c.titleBytes > 0)
            put(title, 0, file.substr(c.pos - 1u, c.titleBytes));
        EXPECT_EQ(r.Title, title);
        EXPECT_EQ(r.Seconds, c.seconds);
    }
}

// Too short to hold a tag: such a file is never written to, not even the
// fields that would fit. From 176 bytes on, the tag is written in full.
TEST(TagWrite, FileShorterThanTagIsLeftAsItWas)
{
    TempDir dir;
    const auto path = dir / "short.spc";
    // At 171 bytes title and length would fit, and at 175 just the fade's last byte is missing; in
    // both cases the file must still stay as it was.
    for (const std::size_t size : { 0, 31, 100, 170, 171, 175 }) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        Bytes before = taggedFile('1');
        before.resize(size);
        writeFile(path, before);
        writeChecked(path, 3659, true, 49, "Title");
        EXPECT_EQ(firstDifference(readFile(path), before), "");
    }
    // The fade takes offsets 172 to 175, so 176 bytes is the smallest file that holds every field.
    Bytes before = taggedFile('1');
    before.resize(176);
    writeFile(path, before);
    writeChecked(path, 3659, true, 49, "Title");
    Bytes expected = before;
    put(expected, 169, "\x4B\x0E"sv);
    put(expected, 172, "\x70\x10\x00\x00"sv);
    put(expected, 48, "Title               ");
    EXPECT_EQ(firstDifference(readFile(path), expected), "");
}

// Random files and random writes: the file afterwards is the file before
// with exactly the written fields replaced, and a reading reports them.
// VERROWIN_TAG_SEED=<n> repeats a run.
TEST(TagWrite, RandomFilesChangeOnlyTheWrittenFields)
{
    // The seed is printed and also put into each failure's trace, so a failing run can be
    // repeated. A given value that is no number becomes seed 0.
    std::uint64_t seed = std::random_device {}();
    if (const char* given = std::getenv("VERROWIN_TAG_SEED"))
        seed = std::strtoull(given, nullptr, 10);
    std::cout << "seed " << seed << " (VERROWIN_TAG_SEED=" << seed << " repeats this run)\n";
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 random(seed);
    // Both bounds are included. Every random choice draws from the one generator, so adding,
    // removing or reordering calls changes what a given seed produces.
    auto uniform = [&](std::uint64_t low, std::uint64_t high) {
        return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
    };
    auto randomBytes = [&](std::size_t size) {
        Bytes bytes(size, '\0');
        for (auto& b : bytes)
            b = static_cast<char>(uniform(0, 255));
        return bytes;
    };

    TempDir dir;
    const auto path = dir / "random.spc";
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // At least 176 bytes, because a shorter file is left unwritten and the expectation below
        // would not hold.
        Bytes before = randomBytes(uniform(176, 70 * 1024));
        // Make the known digits common, so that readings move the title.
        const unsigned char digits[] = { '1', '2', '3' };
        // Three rounds in four get a known digit; the others keep their random byte, which is
        // mostly an unknown one.
        if (uniform(0, 3) != 0)
            before[31] = static_cast<char>(digits[uniform(0, 2)]);
        // Covers all 16-bit patterns, negative lengths included: 0xFFFF becomes -1.
        const auto seconds = static_cast<std::int16_t>(uniform(0, 0xFFFF));
        const bool fadeOn = uniform(0, 1) == 1;
        const std::uint8_t positions[] = { 0, 49, 79 };
        const std::uint8_t titlePos = positions[uniform(0, 2)];
        // Up to 30 bytes, so that some titles are cut at 20 and others, even empty ones, are
        // padded.
        const Bytes title = randomBytes(uniform(0, 30));
        writeFile(path, before);

        writeChecked(path, seconds, fadeOn, titlePos, title);

        Bytes expected = before;
        // Going through uint16_t keeps the sign out of the shift: -2 is FFFE, stored as FE and
        // then FF.
        expected[169] = static_cast<char>(static_cast<std::uint16_t>(seconds) & 0xFF);
        expected[170] = static_cast<char>(static_cast<std::uint16_t>(seconds) >> 8);
        put(expected, 172, fadeOn ? "\x70\x10\x00\x00"sv : "\0\0\0\0"sv);
        // Cuts first, then pads: 30 bytes become 20, and 5 bytes get 15 blanks.
        Bytes field = title.substr(0, 20);
        field.resize(20, ' ');
        if (titlePos != 0)
            put(expected, titlePos - 1u, field);
        const Bytes after = readFile(path);
        // Ends the test at the first bad round instead of repeating the failure in up to 399 more.
        ASSERT_EQ(firstDifference(after, expected), "");

        const TagReading r = readChecked(path, titlePos);
        EXPECT_EQ(r.Seconds, seconds);
        // The file's digit decides where a reading looks, which need not be where the title went.
        // A title written at 79 into a file with digit '1' is read at 49, so the bytes found there
        // are expected instead. Hex keeps random bytes readable in a message.
        if (r.TitlePos == titlePos && titlePos != 0)
            EXPECT_EQ(hex(r.Title), hex(field));
        else if (r.TitlePos != 0)
            EXPECT_EQ(hex(r.Title), hex(after.substr(r.TitlePos - 1u, 20)));
        else
            EXPECT_EQ(r.Title, blanks20);
    }
}
