// The file list in a directory of 100,000 files of which 10,000 match "*.SP?":
// setPath until the list has painted, against the floor of reading the
// directory with readdir and filtering the names with matchesFilePattern,
// both measured in this run. The goal is at most three times the floor.
//   filelist_bench [rounds]     (default 7; the platform is QT_QPA_PLATFORM's,
//                                offscreen when unset)

#include "browser/filelist.h"
#include "browser/filenamematch.h"
#include "paintwatch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int FileCount = 100'000;
constexpr auto Pattern = u"*.SP?";

// One file in ten matches; the names mix upper and lower case so that the
// sort has work to do.
bool makeFiles(const QString& directory)
{
    static const char* const matching[] = { "spc", "SPC", "sp1", "sp", "Sp2" };
    static const char* const other[] = { "txt", "spcx", "mp3", "s", "png", "SPC.bak", "dat", "ini", "nfo" };
    const QByteArray base = QFile::encodeName(directory);
    char name[64];
    for (int i = 0; i < FileCount; ++i) {
        const char* prefix = i % 3 == 0 ? "Song" : (i % 3 == 1 ? "song" : "SONG");
        const char* extension = i % 10 == 0 ? matching[(i / 10) % 5] : other[i % 9];
        std::snprintf(name, sizeof name, "/%s %05d.%s", prefix, (i * 7919) % FileCount, extension);
        const int fd = open((base + name).constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        if (fd < 0)
            return false;
        close(fd);
    }
    return true;
}

qsizetype floorCount(const QString& directory)
{
    QList<QByteArray> names;
    DIR* dir = opendir(QFile::encodeName(directory).constData());
    if (!dir)
        return -1;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        QByteArray name(entry->d_name);
        if (matchesFilePattern(QByteArrayView(name), Pattern))
            names.append(std::move(name));
    }
    closedir(dir);
    return names.size();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double milliseconds(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    QTemporaryDir temporary;
    const QString big = temporary.path() + QStringLiteral("/big");
    const QString empty = temporary.path() + QStringLiteral("/empty");
    if (!temporary.isValid() || !QDir().mkpath(big) || !QDir().mkpath(empty) || !makeFiles(big)) {
        std::fprintf(stderr, "cannot make the test directory\n");
        return 1;
    }

    FileList list;
    list.resize(300, 400);
    list.setPattern(QString::fromUtf16(Pattern));
    list.winId(); // the native window, so that its mapping can be watched
    PaintWatch watch;
    watch.watch(&list);
    list.viewport()->installEventFilter(&watch); // where the rows are painted
    list.show();
    const qsizetype expected = floorCount(big); // also fills the kernel's caches for both

    std::vector<double> floor;
    std::vector<double> filled;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        const qsizetype found = floorCount(big);
        floor.push_back(milliseconds(clock));

        list.setPath(QFile::encodeName(empty));
        watch.painted = false;
        while (!watch.painted)
            QCoreApplication::processEvents();

        watch.painted = false;
        clock.start();
        list.setPath(QFile::encodeName(big));
        while (!watch.painted)
            QCoreApplication::processEvents();
        filled.push_back(milliseconds(clock));

        if (found != expected || list.model()->rowCount() != expected) {
            std::fprintf(stderr, "listed %lld files, expected %lld\n",
                static_cast<long long>(list.model()->rowCount()), static_cast<long long>(expected));
            return 1;
        }
    }

    const double floorMedian = median(floor);
    const double filledMedian = median(filled);
    std::printf("%d files, %lld matching \"*.SP?\", %d rounds (median, best)\n", FileCount,
        static_cast<long long>(expected), rounds);
    std::printf("  floor: readdir + matchesFilePattern   %8.1f ms  %8.1f ms\n", floorMedian,
        *std::min_element(floor.begin(), floor.end()));
    std::printf("  FileList: setPath until painted     %8.1f ms  %8.1f ms\n", filledMedian,
        *std::min_element(filled.begin(), filled.end()));
    std::printf("  ratio %.2f (goal: at most 3)\n", filledMedian / floorMedian);
    return 0;
}
