#pragma once

// Helpers shared by the tag tests: fixture files made on the spot, file
// contents as byte strings, readable first differences, descriptor counts
// and child processes for calls that might block or need another user.

#include "tag.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tagtest {

namespace fs = std::filesystem;

// A file's whole content, one char per byte.
using Bytes = std::string;

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return m_path; }
    fs::path operator/(std::string_view name) const { return m_path / fs::path(name); }
    // Names of the entries in the directory, sorted.
    std::string listing() const;

private:
    fs::path m_path;
};

void writeFile(const fs::path& path, const Bytes& content);
Bytes readFile(const fs::path& path);

// size bytes that are printable, never blank nor NUL, and distinct over
// any 94 neighbours: every 20-byte window tells where it was taken from.
Bytes patternBytes(std::size_t size);

// Copies value into bytes at offset (bytes must be long enough).
void put(Bytes& bytes, std::size_t offset, std::string_view value);

// "" when equal, else the sizes or the first differing offset with both
// bytes in hex, so that a failure on a 64 KB file stays readable.
std::string firstDifference(const Bytes& actual, const Bytes& expected);

// Hex dump of a short byte string, for messages: "4B 0E".
std::string hex(std::string_view bytes);

// Entries of /proc/self/fd.
int openDescriptorCount();

// ReadTag and WriteTag, each failing the current test when the call leaves
// a file descriptor open.
TagReading readChecked(const fs::path& path, std::uint8_t titlePos);
void writeChecked(
    const fs::path& path, std::int16_t seconds, bool fadeOn, std::uint8_t titlePos, std::string_view title);

// Runs body in a child process and returns its exit code; -1 when it had
// not ended within limit (it is then killed), 128 + n when signal n ended it.
int runInChild(const std::function<int()>& body, std::chrono::milliseconds limit);

inline const Bytes blanks20(20, ' ');

} // namespace tagtest
