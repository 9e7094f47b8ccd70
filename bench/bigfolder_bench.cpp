// The real window in big folders.
//
// start-up: Form1 made and shown, until its first paint, in a folder of
// 100,000 entries of which 10,000 match "*.SP?", less the same in an empty
// folder; against the floor of one readdir pass with a plain suffix test of
// each name, measured in the same run. Rounds alternate floor, empty, big;
// medians are compared.
//
// changing: Form1 shows a folder of 200,000 entries while a writer process
// adds and then removes 10 files a second. The event loop is asked every few
// milliseconds to run a queued call; the worst wait for it is the longest
// the window was unresponsive. After the writer's last change the list is
// compared with the disk until it is right. The baseline is one full listing
// of the folder, measured in the same run.
//
//   bigfolder_bench [startup|changing|all] [rounds]   (default all, 7 rounds)
//   (platform: QT_QPA_PLATFORM, offscreen when unset)

#include "form1.h"
#include "paintwatch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
double nowMs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One entry in ten matches; upper and lower case mixed, so that sorting has work.
bool makeFiles(const QByteArray& directory, int count)
{
    static const char* const matching[] = { "spc", "SPC", "sp1", "sp", "Sp2" };
    static const char* const other[] = { "txt", "spcx", "mp3", "s", "png", "SPC.bak", "dat", "ini", "nfo" };
    char name[96];
    for (int i = 0; i < count; ++i) {
        const char* prefix = i % 3 == 0 ? "Song" : (i % 3 == 1 ? "song" : "SONG");
        const char* extension = i % 10 == 0 ? matching[(i / 10) % 5] : other[i % 9];
        std::snprintf(name, sizeof name, "/%s %06d.%s", prefix, (i * 7919) % count, extension);
        const int fd = open((directory + name).constData(), O_CREAT | O_WRONLY | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        close(fd);
    }
    return true;
}

// The filter's own test, written plainly: ".sp" and at most one more byte at the end.
bool suffixMatches(const char* name)
{
    const size_t length = std::strlen(name);
    for (size_t tail : { size_t(3), size_t(4) }) {
        if (length < tail)
            continue;
        const char* dot = name + length - tail;
        if (dot[0] == '.' && (dot[1] | 0x20) == 's' && (dot[2] | 0x20) == 'p')
            return true;
    }
    return false;
}

// The floor: one readdir pass, each name tested.
int readdirFloor(const QByteArray& directory)
{
    DIR* dir = opendir(directory.constData());
    if (!dir)
        return -1;
    int found = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.' && suffixMatches(entry->d_name))
            ++found;
    }
    closedir(dir);
    return found;
}

QAbstractItemView* fileList(const Form1& form)
{
    return form.findChild<QAbstractItemView*>(QStringLiteral("file1"));
}

// Form1 made and shown in directory, until its first paint; returns milliseconds.
double startUpIn(const QByteArray& directory, int expectedRows)
{
    if (chdir(directory.constData()) != 0)
        return -1;
    PaintWatch paint;
    const double start = nowMs();
    double painted = 0;
    {
        Form1 form;
        form.winId(); // the native window, so that its mapping can be watched
        paint.watch(&form);
        form.show();
        while (!paint.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        painted = nowMs() - start;
        if (fileList(form)->model()->rowCount() != expectedRows) {
            std::fprintf(
                stderr, "listed %d files, expected %d\n", fileList(form)->model()->rowCount(), expectedRows);
            return -1;
        }
    }
    QCoreApplication::processEvents(); // what the window left behind runs outside the measurement
    return painted;
}

int startUpBenchmark(const QByteArray& root, int rounds)
{
    const QByteArray big = root + "/big";
    const QByteArray empty = root + "/empty";
    if (mkdir(big.constData(), 0755) != 0 || mkdir(empty.constData(), 0755) != 0
        || !makeFiles(big, 100'000)) {
        std::fprintf(stderr, "cannot make the test folders\n");
        return 1;
    }
    const int expected = readdirFloor(big); // also warms the kernel's caches
    startUpIn(empty, 0); // the toolkit's one-time costs (fonts, styles) fall outside the rounds
    std::vector<double> floor, inEmpty, inBig, extra;
    for (int round = 0; round < rounds; ++round) {
        const double start = nowMs();
        if (readdirFloor(big) != expected)
            return 1;
        floor.push_back(nowMs() - start);
        inEmpty.push_back(startUpIn(empty, 0));
        inBig.push_back(startUpIn(big, expected));
        if (inEmpty.back() < 0 || inBig.back() < 0)
            return 1;
        extra.push_back(inBig.back() - inEmpty.back());
    }
    const double floorMs = median(floor);
    std::printf("start-up to first paint, 100000 entries, %d matching \"*.SP?\", median of %d rounds\n",
        expected, rounds);
    std::printf("  floor: readdir + suffix test        %8.1f ms\n", floorMs);
    std::printf("  Form1 in an empty folder            %8.1f ms\n", median(inEmpty));
    std::printf("  Form1 in the big folder             %8.1f ms\n", median(inBig));
    std::printf("  extra for the big folder            %8.1f ms\n", median(extra));
    std::printf(
        "  ratio extra / floor                 %8.2f   (goal: at most 1.5)\n", median(extra) / floorMs);
    return 0;
}

// The writer: every 100 ms one file more, then one fewer; prints the time of
// its last change.
int writer(const QByteArray& directory, int changes)
{
    std::vector<QByteArray> made;
    double next = nowMs();
    double last = 0;
    for (int i = 0; i < 2 * changes; ++i) {
        next += 100;
        while (nowMs() < next)
            usleep(1000);
        if (i < changes) {
            made.push_back(directory + "/written " + QByteArray::number(i) + ".spc");
            close(open(made.back().constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        } else {
            unlink(made[std::size_t(i - changes)].constData());
        }
        last = nowMs();
    }
    std::printf("%.3f\n", last);
    return 0;
}

int changingBenchmark(const QByteArray& root)
{
    const QByteArray folder = root + "/changing";
    if (mkdir(folder.constData(), 0755) != 0 || !makeFiles(folder, 200'000)) {
        std::fprintf(stderr, "cannot make the test folder\n");
        return 1;
    }
    const int expected = readdirFloor(folder);
    if (chdir(folder.constData()) != 0)
        return 1;

    // Baseline: one full listing of the folder by the window (made in it).
    double fullListing = 0;
    {
        const double start = nowMs();
        Form1 probe;
        fullListing = nowMs() - start;
    }

    Form1 form;
    form.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // Every 5 ms a queued call; its wait is how long the window could not answer.
    double worst = 0;
    int asked = 0;
    QTimer ask;
    ask.setTimerType(Qt::PreciseTimer);
    ask.setInterval(5);
    QObject::connect(&ask, &QTimer::timeout, [&] {
        const double sent = nowMs();
        ++asked;
        QMetaObject::invokeMethod(
            &ask, [&worst, sent] { worst = std::max(worst, nowMs() - sent); }, Qt::QueuedConnection);
    });
    // The timer's own lateness counts too: an event loop stuck in a handler fires it late.
    double lastTick = nowMs();
    int peakRows = 0;
    QObject::connect(&ask, &QTimer::timeout, [&] {
        const double tick = nowMs();
        worst = std::max(worst, tick - lastTick - 5);
        lastTick = tick;
        peakRows = std::max(peakRows, fileList(form)->model()->rowCount());
    });
    ask.start();

    constexpr int Changes = 50; // 5 s adding, 5 s removing
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--writer"), QFile::decodeName(folder), QString::number(Changes) });
    while (child.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const double lastChange = QByteArray(child.readAllStandardOutput()).trimmed().toDouble();
    const double worstWhileWriting = worst;

    // The writer took away what it added: the list is right when it is back
    // to what the folder held, which is checked name by name afterwards.
    QAbstractItemView* list = fileList(form);
    double right = -1;
    while (nowMs() - lastChange < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (list->model()->rowCount() == expected) {
            right = nowMs() - lastChange;
            break;
        }
    }
    // Whatever the window does after the burst counts too.
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ask.stop();
    QStringList shown;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        shown.append(list->model()->index(row, 0).data().toString());
    QStringList onDisk;
    if (DIR* dir = opendir(folder.constData())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.' && suffixMatches(entry->d_name))
                onDisk.append(QFile::decodeName(entry->d_name));
        }
        closedir(dir);
    }
    shown.sort();
    onDisk.sort();
    if (shown != onDisk)
        right = -1;

    std::printf("a folder of 200000 entries (%d matching) gaining, then losing, 10 files a second for %d s\n",
        expected, 2 * Changes / 10);
    std::printf("  baseline: the window listing the folder once   %8.1f ms\n", fullListing);
    std::printf(
        "  worst wait of the event loop while writing    %8.1f ms   (goal: at most 50)\n", worstWhileWriting);
    std::printf("  worst wait, also 1.5 s after (%d asks)       %8.1f ms\n", asked, worst);
    std::printf("  most files listed while it ran                %8d      (the writer's peak: %d)\n",
        peakRows, expected + Changes);
    if (right < 0)
        std::printf("  list right after the last change              not within 5 s\n");
    else
        std::printf(
            "  list right after the last change              %8.1f ms   (goal: within 1000)\n", right);
    return 0;
}

void removeTree(const QByteArray& root)
{
    nftw(
        root.constData(),
        [](const char* path, const struct stat*, int, FTW*) { return remove(path) == 0 ? 0 : -1; }, 16,
        FTW_DEPTH | FTW_PHYS);
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--writer") == 0)
        return writer(argv[2], std::atoi(argv[3]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("all");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

    QTemporaryDir temporary;
    if (!temporary.isValid())
        return 1;
    temporary.setAutoRemove(false);
    const QByteArray root = QFile::encodeName(temporary.path());
    const QByteArray start = QFile::encodeName(QDir::currentPath());
    int result = 0;
    if (mode == "startup" || mode == "all")
        result |= startUpBenchmark(root, rounds);
    if (mode == "changing" || mode == "all")
        result |= changingBenchmark(root);
    if (chdir(start.constData()) != 0)
        result = 1;
    removeTree(root);
    return result;
}
