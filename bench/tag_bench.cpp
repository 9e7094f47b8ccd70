// ReadTag and WriteTag over many sound files, against the least that any
// tag access must do, measured in the same run on the same files:
//
//   read floor   open, pread of the version byte, the length and the title, close
//   write floor  open, the five pwrites that a tag write makes, close
//   peer         libgme's information-only open of the same files (when built
//                with libgme; it reads the whole file, so it is only a yardstick)
//
// Usage: tag_bench [files] [repetitions]   (defaults 10000 and 11)
// Each pass goes over all files once; passes of the different kinds take
// turns, in a rotating order. For each kind the best and the median pass are
// printed. A ratio to the floor is taken within each repetition (the two
// passes ran next to each other, under the same load), and the median of
// these ratios is what the goals are judged on: ReadTag at most 1.25 times
// its floor's time per file, WriteTag at most 1.15 times.

#include "tag.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#ifdef VERROWIN_BENCH_GME
#include <gme/gme.h>
#endif

namespace {

constexpr std::size_t FileSize = 66048; // header, 64 KB of sound RAM, DSP registers, extra RAM

// A temporary directory of generated sound files, removed at the end.
class Files {
public:
    explicit Files(std::size_t count)
    {
        const char* base = std::getenv("TMPDIR");
        m_dir = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/verrowin-bench-XXXXXX";
        if (::mkdtemp(m_dir.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        std::string content(FileSize, '\0');
        const std::string signature = "SNES-SPC700 Sound File Data v0.30\x1A\x1A\x1A\x1E";
        content.replace(0, signature.size(), signature);
        for (std::size_t i = 0x100; i < 0x10100; ++i)
            content[i] = static_cast<char>((i * 2654435761u) >> 24); // sound RAM: any bytes
        for (std::size_t i = 0; i < count; ++i) {
            const char digit = "123"[i % 3];
            content[31] = digit;
            const std::size_t titleOffset = digit == '3' ? 78 : 48;
            std::string title = "Song number " + std::to_string(i);
            title.resize(20, ' ');
            content.replace(titleOffset, title.size(), title);
            content[169] = static_cast<char>(60 + i % 120);
            content[170] = 0;
            m_paths.push_back(m_dir + "/song" + std::to_string(i) + ".sp" + digit);
            const int fd = ::open(m_paths.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0
                || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
                std::perror("cannot write a benchmark file");
                std::exit(1);
            }
            ::close(fd);
        }
    }
    ~Files()
    {
        for (const auto& path : m_paths)
            ::unlink(path.c_str());
        ::rmdir(m_dir.c_str());
    }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;
    const std::vector<std::string>& paths() const { return m_paths; }

private:
    std::string m_dir;
    std::vector<std::string> m_paths;
};

std::uint8_t titlePosOf(const std::string& path)
{
    return path.back() == '3' ? tagfield::TitlePosV3 : tagfield::TitlePosV1V2;
}

volatile long sink; // keeps the loops' results alive

long readTagPass(const std::vector<std::string>& paths)
{
    long sum = 0;
    for (const auto& path : paths) {
        const TagReading r = ReadTag(path, 0);
        sum += r.Seconds + r.TitlePos + r.Title[0];
    }
    return sum;
}

long readFloorPass(const std::vector<std::string>& paths)
{
    long sum = 0;
    for (const auto& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        unsigned char version = 0;
        unsigned char length[2] = {};
        char title[20];
        if (::pread(fd, &version, 1, 31) == 1)
            sum += version;
        if (::pread(fd, length, 2, 169) == 2)
            sum += length[0] | length[1] << 8;
        const off_t titleOffset = version == '3' ? 78 : 48;
        if (::pread(fd, title, sizeof title, titleOffset) > 0)
            sum += title[0];
        ::close(fd);
    }
    return sum;
}

long writeTagPass(const std::vector<std::string>& paths)
{
    for (const auto& path : paths)
        WriteTag(path, 3659, true, titlePosOf(path), "Benchmark title");
    return 0;
}

long writeFloorPass(const std::vector<std::string>& paths)
{
    static const char blanks[21] = "                    ";
    static const char title[] = "Benchmark title";
    for (const auto& path : paths) {
        const int fd = ::open(path.c_str(), O_RDWR);
        if (fd < 0)
            continue;
        const off_t titleOffset = titlePosOf(path) - 1;
        long ok = ::pwrite(fd, "\x4B\x0E", 2, 169) == 2;
        ok &= ::pwrite(fd, "\0\0", 2, 174) == 2;
        ok &= ::pwrite(fd, "\x70\x10", 2, 172) == 2;
        ok &= ::pwrite(fd, blanks, 20, titleOffset) == 20;
        ok &= ::pwrite(fd, title, sizeof title - 1, titleOffset) == static_cast<ssize_t>(sizeof title - 1);
        ::close(fd);
        sink = sink + ok;
    }
    return 0;
}

#ifdef VERROWIN_BENCH_GME
long gmeFailures = 0;

long peerPass(const std::vector<std::string>& paths)
{
    long sum = 0;
    for (const auto& path : paths) {
        Music_Emu* emu = nullptr;
        if (gme_open_file(path.c_str(), &emu, gme_info_only) != nullptr) {
            ++gmeFailures;
            continue;
        }
        gme_info_t* info = nullptr;
        if (gme_track_info(emu, &info, 0) == nullptr) {
            sum += info->length;
            gme_free_info(info);
        } else {
            ++gmeFailures;
        }
        gme_delete(emu);
    }
    return sum;
}
#endif

struct Kind {
    const char* name;
    std::function<long(const std::vector<std::string>&)> pass;
    std::vector<double> seconds; // one entry per pass
};

double best(const Kind& k)
{
    return *std::min_element(k.seconds.begin(), k.seconds.end());
}

double median(Kind k)
{
    std::sort(k.seconds.begin(), k.seconds.end());
    return k.seconds[k.seconds.size() / 2];
}

// Runs the kinds' passes in turns and prints files per second for each.
void measure(std::vector<Kind>& kinds, const std::vector<std::string>& paths, int repetitions)
{
    for (auto& k : kinds) // warm-up: caches filled, pages faulted in
        sink = sink + k.pass(paths);
    for (int r = 0; r < repetitions; ++r) {
        for (std::size_t j = 0; j < kinds.size(); ++j) {
            Kind& k = kinds[(r + j) % kinds.size()];
            const auto start = std::chrono::steady_clock::now();
            sink = sink + k.pass(paths);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            k.seconds.push_back(took.count());
        }
    }
    const auto n = static_cast<double>(paths.size());
    for (const auto& k : kinds) {
        std::printf("  %-28s %10.0f files/s best  (%10.0f median)  %6.2f us/file\n", k.name, n / best(k),
            n / median(k), best(k) / n * 1e6);
    }
}

// The median over the repetitions of measured's time / floor's time.
double pairedRatio(const Kind& measured, const Kind& floor)
{
    std::vector<double> ratios;
    for (std::size_t r = 0; r < measured.seconds.size(); ++r)
        ratios.push_back(measured.seconds[r] / floor.seconds[r]);
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

void printRatio(const char* what, const Kind& measured, const Kind& floor, double goal)
{
    const double paired = pairedRatio(measured, floor);
    std::printf("  %s: %.3fx its floor's time (median of paired passes; best/best %.3fx, median/median "
                "%.3fx); goal %.2fx: %s\n",
        what, paired, best(measured) / best(floor), median(measured) / median(floor), goal,
        paired <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 11;
    if (count == 0 || repetitions <= 0) {
        std::fprintf(stderr, "usage: %s [files] [repetitions]\n", argv[0]);
        return 2;
    }
    std::printf("Generating %zu files of %zu bytes...\n", count, FileSize);
    const Files files(count);
    const auto& paths = files.paths();

    std::printf("Reading, %d passes of %zu files each:\n", repetitions, count);
    std::vector<Kind> reads
        = { { "open + 3 preads + close", readFloorPass, {} }, { "ReadTag", readTagPass, {} } };
#ifdef VERROWIN_BENCH_GME
    reads.push_back({ "libgme info-only open", peerPass, {} });
#endif
    measure(reads, paths, repetitions);
    printRatio("ReadTag", reads[1], reads[0], 1.25);
#ifdef VERROWIN_BENCH_GME
    std::printf("  libgme: %.2fx the floor's time, ReadTag %.2fx as fast (medians of paired passes)%s\n",
        pairedRatio(reads[2], reads[0]), pairedRatio(reads[2], reads[1]),
        gmeFailures > 0 ? "; some files were refused by libgme" : "");
#else
    std::printf("  (built without libgme: no peer figure)\n");
#endif

    std::printf("Writing, %d passes of %zu files each:\n", repetitions, count);
    std::vector<Kind> writes
        = { { "open + 5 pwrites + close", writeFloorPass, {} }, { "WriteTag", writeTagPass, {} } };
    measure(writes, paths, repetitions);
    printRatio("WriteTag", writes[1], writes[0], 1.15);
    return 0;
}
