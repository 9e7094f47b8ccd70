#pragma once

// The tag fields of an SPC sound file that Verrowin edits, read and written
// in place at fixed byte offsets. Offsets below count from 0 (the first byte
// of the file); a title *position* counts from 1, so position 49 is offset 48.
//
//   offset  31       1 byte   version digit of the signature ('1', '2', '3')
//   offset  48 / 78  20 bytes title, one byte per character (digits 1-2 / 3)
//   offset 169       2 bytes  song length in seconds, signed 16-bit LE
//                             (the third byte of that field, offset 171, is
//                             never read nor written)
//   offset 172       4 bytes  fade length in milliseconds, 32-bit LE:
//                             4208 (70 10 00 00) or 0; written, never read
//
// Neither function throws, shows or returns an error: a step that fails is
// skipped and the next one runs. Only regular files (or links to them) are
// opened; nothing is ever created, truncated, shortened or grown.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct TagReading {
    std::string VersionLabel; // "SPC v0.1", "SPC v0.2", "SPC v0.3" or empty
    std::uint8_t TitlePos; // counted from 1; 0 = no title field known
    std::string Title; // exactly 20 bytes, one byte per character
    std::int16_t Seconds; // song length in seconds; 0 when not read
};

namespace tagfield {
inline constexpr std::uint64_t VersionOffset = 31;
inline constexpr std::uint64_t LengthOffset = 169; // 2 bytes, seconds
inline constexpr std::uint64_t FadeLowOffset = 172; // 2 bytes, milliseconds
inline constexpr std::uint64_t FadeHighOffset = 174; // 2 bytes, always 0
inline constexpr std::size_t TitleSize = 20;
inline constexpr std::uint8_t TitlePosV1V2 = 49; // position, offset 48
inline constexpr std::uint8_t TitlePosV3 = 79; // position, offset 78
inline constexpr std::uint16_t FadeOnMilliseconds = 4208;
// Files shorter than this hold no tag and are never written to.
inline constexpr std::uint64_t MinTaggedSize = FadeHighOffset + 2;
} // namespace tagfield

// Reads the version digit, the length and (when a title position is known,
// from the digit or from titlePos, counted from 1) the 20 title bytes.
// titlePos is kept when the digit is none of the three known ones.
TagReading ReadTag(const std::filesystem::path& path, std::uint8_t titlePos);

// Writes the length, the fade length and, when titlePos (counted from 1) is
// not 0, 20 blanks followed by the first 20 bytes of title at that position.
// A file shorter than tagfield::MinTaggedSize is left untouched, and no write
// reaches past the end of the file.
void WriteTag(const std::filesystem::path& path, std::int16_t seconds, bool fadeOn, std::uint8_t titlePos,
    std::string_view title);
