/*
 * Makes the fixture files of the tag tests, compares their bytes and watches the calls under test
 * for leaks and hangs. A test usually writes a byte string into a TempDir, runs readChecked or
 * writeChecked on it, and passes what readFile returns to firstDifference. Trouble with a fixture
 * throws, while a descriptor left open is a non-fatal gtest failure, so the test goes on.
 * runInChild forks, so nothing its body changes in memory reaches the test; only the exit code
 * comes back.
 */
#include "tagfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include <csignal>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tagtest {

TempDir::TempDir()
{
    // With an error_code, an unusable temporary directory setting leads to the fallback instead of
    // an exception.
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error)
        base = "/tmp";
    // mkdtemp writes the chosen name over the six X's in place, so name must be a modifiable
    // string.
    std::string name = (base / "verrowin-tag-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed for " + name);
    m_path = name;
}

TempDir::~TempDir()
{
    // The error_code form does not throw for a failed removal; an exception leaving a destructor
    // would end the whole test program.
    std::error_code error;
    fs::remove_all(m_path, error);
}

std::string TempDir::listing() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_path))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order; sorting lets tests compare with a fixed string.
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names)
        joined += name + "\n";
    return joined;
}

void writeFile(const fs::path& path, const Bytes& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write fixture " + path.string());
}

Bytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes patternBytes(std::size_t size)
{
    Bytes bytes(size, '\0');
    // Runs from '!' (33) at index 0 to '~' (126) at 93, then starts again at 94.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('!' + i % 94);
    return bytes;
}

void put(Bytes& bytes, std::size_t offset, std::string_view value)
{
    bytes.replace(offset, value.size(), value);
}

std::string hex(std::string_view bytes)
{
    std::string text;
    char cell[4];
    for (const char c : bytes) {
        // Without the cast a negative char would be widened with its sign, and FF would not fit
        // the cell.
        std::snprintf(cell, sizeof cell, "%02X", static_cast<unsigned char>(c));
        if (!text.empty())
            text += ' ';
        text += cell;
    }
    return text;
}

std::string firstDifference(const Bytes& actual, const Bytes& expected)
{
    std::ostringstream out;
    if (actual.size() != expected.size())
        out << "size " << actual.size() << ", expected " << expected.size() << "; ";
    // Compares only the common length; when one is a prefix of the other, the size message alone
    // tells them apart.
    const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(),
        expected.begin() + std::min(actual.size(), expected.size()));
    if (a != actual.end() && e != expected.end()) {
        const auto offset = static_cast<std::size_t>(a - actual.begin());
        out << "offset " << offset << ": " << hex(actual.substr(offset, 1)) << ", expected "
            << hex(expected.substr(offset, 1));
    }
    return out.str();
}

int openDescriptorCount()
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr)
        return -1;
    int count = 0;
    // The descriptor opendir itself uses is counted too, equally in each call, so comparing two
    // counts stays right.
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(dir);
    return count;
}

TagReading readChecked(const fs::path& path, std::uint8_t titlePos)
{
    const int before = openDescriptorCount();
    TagReading reading = ReadTag(path, titlePos);
    EXPECT_EQ(openDescriptorCount(), before) << "ReadTag left a descriptor open: " << path;
    return reading;
}

void writeChecked(
    const fs::path& path, std::int16_t seconds, bool fadeOn, std::uint8_t titlePos, std::string_view title)
{
    const int before = openDescriptorCount();
    WriteTag(path, seconds, fadeOn, titlePos, title);
    EXPECT_EQ(openDescriptorCount(), before) << "WriteTag left a descriptor open: " << path;
}

int runInChild(const std::function<int()>& body, std::chrono::milliseconds limit)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -2;
    if (pid == 0) {
        // Stays the exit code when body throws, as the exception must not unwind into the child's
        // copy of the test runner.
        int code = 125;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        // The second waitpid, after the kill, reaps the child so that no zombie stays behind.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -3;
}

} // namespace tagtest
