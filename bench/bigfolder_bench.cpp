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
// million: the real program (build/verrowin), started as a user starts it in
// folders of 10,000 to 1,000,000 entries, in a real X window (DISPLAY, under
// Xvfb with or without a window manager). For each folder: the time from the
// start to the window's map, and to its first answer to a window-manager
// ping after the map (the first paint is done then), and the peak memory of
// the process, each less the same program started in an empty folder, the
// median of the rounds; against the floor of one readdir pass with the
// suffix test over the same folder, nothing kept. Then, with 1,000,000
// matching files shown, a writer adds one file every 150 ms, and then 2,000
// a second, while the bench pings the window (_NET_WM_PING) every 10 ms: the
// 99th percentile of the round trips. The folders take a while to make;
// --folders DIR keeps them in DIR (made there the first time, used again
// after).
//
//   bigfolder_bench [startup|changing|million|all] [rounds] [--folders DIR]
//   (default all, 7 rounds, 3 for million; platform: QT_QPA_PLATFORM,
//   offscreen when unset, for startup and changing)

#include "form1.h"
#include "paintwatch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <cstring>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef VERROWIN_BENCH_XCB
#include <xcb/xcb.h>
#endif

namespace {
bool offscreenHere = false; // QT_QPA_PLATFORM set by this process, not by its caller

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

// One entry in matchEvery matches (every tenth by default); upper and lower
// case mixed, so that sorting has work.
bool makeFiles(const QByteArray& directory, int count, int matchEvery = 10)
{
    static const char* const matching[] = { "spc", "SPC", "sp1", "sp", "Sp2" };
    static const char* const other[] = { "txt", "spcx", "mp3", "s", "png", "SPC.bak", "dat", "ini", "nfo" };
    char name[96];
    for (int i = 0; i < count; ++i) {
        const char* prefix = i % 3 == 0 ? "Song" : (i % 3 == 1 ? "song" : "SONG");
        const char* extension = i % matchEvery == 0 ? matching[(i / matchEvery) % 5] : other[i % 9];
        std::snprintf(name, sizeof name, "/%s %06d.%s", prefix, int((i * 7919LL) % count), extension);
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

#ifdef VERROWIN_BENCH_XCB
// The folders of the black-box rounds: made once under base, a hidden mark
// telling that one is complete, so that --folders can keep them for the next run.
struct BigFolder {
    const char* name;
    const char* label;
    int entries;
    int matchEvery; // 0: subfolders only
    double timeGoal; // extra time / floor; 0: no goal
    double memoryGoalMiB;
};

constexpr BigFolder BigFolders[] = {
    { "files-10k", "10,000 entries, 1,000 match", 10'000, 10, 0, 0 },
    { "files-100k", "100,000 entries, 10,000 match", 100'000, 10, 0, 0 },
    { "files-1m", "1,000,000 entries, 100,000 match", 1'000'000, 10, 1.5, 16 },
    { "matching-1m", "1,000,000 entries, all match", 1'000'000, 1, 2.0, 100 },
    { "folders-100k", "100,000 subfolders", 100'000, 0, 2.0, 16 },
};

bool makeFolders(const QByteArray& directory, int count)
{
    char name[96];
    for (int i = 0; i < count; ++i) {
        const char* prefix = i % 3 == 0 ? "Folder" : (i % 3 == 1 ? "folder" : "FOLDER");
        std::snprintf(name, sizeof name, "/%s %06d", prefix, int((i * 7919LL) % count));
        if (mkdir((directory + name).constData(), 0755) != 0)
            return false;
    }
    return true;
}

void removeTree(const QByteArray& root);

// The folder, made under base unless it is there and complete.
QByteArray bigFolder(const QByteArray& base, const BigFolder& folder)
{
    const QByteArray path = base + '/' + folder.name;
    const QByteArray mark = path + "/.complete";
    if (access(mark.constData(), F_OK) == 0)
        return path;
    removeTree(path);
    std::fprintf(stderr, "making %s (%s)...\n", path.constData(), folder.label);
    if (mkdir(path.constData(), 0755) != 0)
        return {};
    const bool made = folder.matchEvery == 0 ? makeFolders(path, folder.entries)
                                             : makeFiles(path, folder.entries, folder.matchEvery);
    if (!made)
        return {};
    close(open(mark.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    return path;
}

// The bench's own connection to the X server: it sees the program's window
// mapped (as a child of the root, or its frame where a window manager
// reparents it) and pings it as a window manager does.
class XWatch {
public:
    ~XWatch()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    bool open()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Window managers are answered on the root with StructureNotify.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_protocols = atom("WM_PROTOCOLS");
        m_ping = atom("_NET_WM_PING");
        m_pid = atom("_NET_WM_PID");
        xcb_flush(m_connection);
        return true;
    }

    // Runs until handle returns true or the time (nowMs) is reached; false then.
    template <typename Handle> bool pump(double until, Handle handle)
    {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool done = handle(event, nowMs());
                std::free(event);
                if (done)
                    return true;
            }
            const double left = until - nowMs();
            if (left <= 0 || xcb_connection_has_error(m_connection))
                return false;
            pollfd fd { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
            poll(&fd, 1, std::max(1, int(std::min(left, 5.0))));
        }
    }

    // The time of the next window mapped on the root, or -1.
    double waitForMap(double until)
    {
        double mapped = -1;
        pump(until, [&](xcb_generic_event_t* event, double at) {
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                return false;
            if (reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect)
                return false;
            mapped = at;
            return true;
        });
        return mapped;
    }

    // The mapped window of process pid that takes pings, looked for two levels down (frames).
    xcb_window_t windowOf(pid_t pid)
    {
        std::vector<xcb_window_t> level { m_root };
        for (int depth = 0; depth < 2; ++depth) {
            std::vector<xcb_window_t> next;
            for (const xcb_window_t parent : level) {
                xcb_query_tree_reply_t* tree
                    = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr);
                if (!tree)
                    continue;
                const xcb_window_t* children = xcb_query_tree_children(tree);
                for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                    if (ownedBy(children[i], pid) && isViewable(children[i])) {
                        const xcb_window_t found = children[i];
                        std::free(tree);
                        return found;
                    }
                    next.push_back(children[i]);
                }
                std::free(tree);
            }
            level = std::move(next);
        }
        return XCB_WINDOW_NONE;
    }

    void ping(xcb_window_t window, uint32_t id)
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = m_protocols;
        message.data.data32[0] = m_ping;
        message.data.data32[1] = id;
        message.data.data32[2] = window;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }

    // The id of the ping this event answers, or 0.
    uint32_t pong(const xcb_generic_event_t* event) const
    {
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return 0;
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (message->type != m_protocols || message->data.data32[0] != m_ping)
            return 0;
        return message->data.data32[1];
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }
    bool ownedBy(xcb_window_t window, pid_t pid)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, window, m_pid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool owned = reply && xcb_get_property_value_length(reply) == 4
            && *static_cast<const uint32_t*>(xcb_get_property_value(reply)) == uint32_t(pid);
        std::free(reply);
        return owned;
    }
    bool isViewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_ping = XCB_ATOM_NONE;
    xcb_atom_t m_pid = XCB_ATOM_NONE;
};

// The program, started in a folder as a user starts it.
class Program {
public:
    Program(const QByteArray& folder)
    {
        m_pid = fork();
        if (m_pid == 0) {
            const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
            dup2(null, 1);
            dup2(null, 2);
            if (offscreenHere)
                unsetenv("QT_QPA_PLATFORM"); // set for this process's own window only
            // VERROWIN_BENCH_PROGRAM: another build of the program, to compare with.
            const char* program = getenv("VERROWIN_BENCH_PROGRAM");
            if (!program || !*program)
                program = VERROWIN_PROGRAM;
            if (chdir(folder.constData()) == 0)
                execl(program, program, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Program()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    pid_t pid() const { return m_pid; }
    // The process's peak resident memory so far, in KiB.
    long peakKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_pid));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLong();
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
};

struct Start {
    double mapMs = -1; // from the start to the window's map
    double answerMs = -1; // to its first answer to a ping after the map
    long peakKiB = -1;
};

constexpr uint32_t PingMark = 0x5a000000;

// Starts the program in folder, waits for its window and its first answer;
// the peak memory is read after a quiet second.
Start startIn(XWatch& x, const QByteArray& folder, std::unique_ptr<Program>* keep = nullptr)
{
    Start result;
    const double start = nowMs();
    auto program = std::make_unique<Program>(folder);
    const double mapped = x.waitForMap(start + 20'000);
    if (mapped < 0) {
        std::fprintf(stderr, "no window mapped\n");
        return result;
    }
    result.mapMs = mapped - start;
    xcb_window_t window = XCB_WINDOW_NONE;
    while (window == XCB_WINDOW_NONE && nowMs() - start < 20'000) {
        window = x.windowOf(program->pid());
        if (window == XCB_WINDOW_NONE)
            usleep(1000);
    }
    if (window == XCB_WINDOW_NONE) {
        std::fprintf(stderr, "no window of the program found\n");
        return result;
    }
    x.ping(window, PingMark);
    x.pump(start + 20'000, [&](xcb_generic_event_t* event, double at) {
        if (x.pong(event) != PingMark)
            return false;
        result.answerMs = at - start;
        return true;
    });
    x.pump(nowMs() + 1000, [](xcb_generic_event_t*, double) { return false; });
    result.peakKiB = program->peakKiB();
    if (keep)
        *keep = std::move(program);
    return result;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// With the program showing folder, a writer adds batch files every
// intervalMs for seconds while the window is pinged every 10 ms; returns
// the round trips.
std::vector<double> pingWhileArriving(XWatch& x, const QByteArray& folder, double intervalMs, int batch, int seconds)
{
    std::unique_ptr<Program> program;
    if (startIn(x, folder, &program).answerMs < 0)
        return {};
    const xcb_window_t window = x.windowOf(program->pid());
    std::atomic<bool> stop = false;
    std::atomic<int> made = 0;
    std::thread writer([&] {
        double next = nowMs();
        while (!stop) {
            next += intervalMs;
            while (nowMs() < next && !stop)
                usleep(500);
            for (int i = 0; i < batch; ++i) {
                const QByteArray name = folder + "/Arrived " + QByteArray::number(made++) + ".spc";
                close(::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
            }
        }
    });
    std::vector<double> sent;
    std::vector<double> trips;
    const double end = nowMs() + seconds * 1000.0;
    double nextPing = nowMs();
    const auto answer = [&](xcb_generic_event_t* event, double at) {
        const uint32_t id = x.pong(event);
        if ((id & 0xff000000) == PingMark && (id & 0xffffff) < sent.size())
            trips.push_back(at - sent[id & 0xffffff]);
        return false;
    };
    while (nowMs() < end) {
        x.ping(window, PingMark | uint32_t(sent.size()));
        sent.push_back(nowMs());
        nextPing += 10;
        x.pump(nextPing, answer);
    }
    stop = true;
    writer.join();
    // The last answers; one that never comes counts as the whole wait.
    x.pump(nowMs() + 5000, [&](xcb_generic_event_t* event, double at) {
        answer(event, at);
        return trips.size() == sent.size();
    });
    while (trips.size() < sent.size())
        trips.push_back(5000);
    program.reset();
    for (int i = 0; i < made; ++i)
        unlink((folder + "/Arrived " + QByteArray::number(i) + ".spc").constData());
    std::printf("    %d files arrived, %zu pings\n", int(made), sent.size());
    return trips;
}

// The floor of a folder: one readdir pass with the suffix test; in
// milliseconds, the median of rounds.
double floorOf(const QByteArray& folder, int rounds)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const double start = nowMs();
        readdirFloor(folder);
        times.push_back(nowMs() - start);
    }
    return median(times);
}

int millionBenchmark(const QByteArray& base, int rounds)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("million: needs a real X window (DISPLAY), skipped\n");
        return 0;
    }
    XWatch x;
    if (!x.open()) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 1;
    }
    const QByteArray empty = base + "/empty";
    mkdir(empty.constData(), 0755);
    std::vector<QByteArray> paths;
    for (const BigFolder& folder : BigFolders) {
        paths.push_back(bigFolder(base, folder));
        if (paths.back().isEmpty()) {
            std::fprintf(stderr, "cannot make %s\n", folder.name);
            return 1;
        }
        readdirFloor(paths.back()); // the kernel's caches warm
    }
    startIn(x, empty); // the first start's one-time costs (fonts, caches) fall outside the rounds

    std::printf("the program started in big folders, real X window, median of %d starts each\n", rounds);
    std::printf("  %-34s %9s %9s %9s %7s %9s %9s\n", "folder", "floor", "+map", "+answer", "ratio",
        "+peak", "goals");
    const QByteArray only = qgetenv("VERROWIN_BENCH_ONLY"); // one folder's name, to look at it alone
    for (std::size_t f = 0; f < paths.size(); ++f) {
        const BigFolder& folder = BigFolders[f];
        if (!only.isEmpty() && only != folder.name)
            continue;
        std::vector<double> map, answer, peak;
        for (int round = 0; round < rounds; ++round) {
            const Start bare = startIn(x, empty);
            const Start big = startIn(x, paths[f]);
            if (bare.answerMs < 0 || big.answerMs < 0 || bare.peakKiB < 0 || big.peakKiB < 0) {
                std::fprintf(stderr, "the program's window did not come in %s\n", folder.name);
                return 1;
            }
            map.push_back(big.mapMs - bare.mapMs);
            answer.push_back(big.answerMs - bare.answerMs);
            peak.push_back(double(big.peakKiB - bare.peakKiB) / 1024);
        }
        const double floor = floorOf(paths[f], rounds);
        const double ratio = median(answer) / floor;
        char goals[64] = "";
        if (folder.timeGoal > 0)
            std::snprintf(goals, sizeof goals, "%.1fx %.0f MiB (%s)", folder.timeGoal, folder.memoryGoalMiB,
                ratio <= folder.timeGoal && median(peak) <= folder.memoryGoalMiB ? "met" : "NOT met");
        std::printf("  %-34s %6.0f ms %6.0f ms %6.0f ms %6.2fx %5.1f MiB  %s\n", folder.label, floor,
            median(map), median(answer), ratio, median(peak), goals);
    }
    std::printf("  (+map, +answer: extra time to the window's map and to its first answer after it;\n"
                "   ratio: +answer / floor; +peak: extra peak memory; all against an empty folder)\n");

    std::printf("pings (_NET_WM_PING round trips, every 10 ms) while 1,000,000 matching files are shown\n");
    const QByteArray matching = paths[3];
    const struct {
        const char* label;
        double intervalMs;
        int batch;
    } rates[] = { { "one file every 150 ms", 150, 1 }, { "2,000 files a second", 10, 20 } };
    int result = 0;
    for (const auto& rate : rates) {
        if (!only.isEmpty() && only != "pings")
            continue;
        const std::vector<double> trips = pingWhileArriving(x, matching, rate.intervalMs, rate.batch, 8);
        if (trips.empty()) {
            std::fprintf(stderr, "the program's window did not come\n");
            return 1;
        }
        const double p99 = percentile(trips, 0.99);
        std::printf("  %-24s 99th percentile %6.1f ms, median %5.1f ms, worst %6.1f ms   (goal: at most 50, %s)\n",
            rate.label, p99, percentile(trips, 0.5), percentile(trips, 1.0), p99 <= 50 ? "met" : "NOT met");
    }
    return result;
}
#endif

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
    QByteArray folders; // where the big folders of the black-box rounds are kept
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--folders") == 0 && i + 1 < argc)
            folders = argv[++i];
        else
            arguments.push_back(argv[i]);
    }
    argc = int(arguments.size());
    argv = arguments.data();
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("all");
    const bool inProcess = mode == "startup" || mode == "changing" || mode == "all";
    if (inProcess && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        offscreenHere = true;
    }
    QApplication app(argc, argv);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : (mode == "million" ? 3 : 7);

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
    if (mode == "million" || mode == "all") {
#ifdef VERROWIN_BENCH_XCB
        if (!folders.isEmpty())
            mkdir(folders.constData(), 0755);
        result |= millionBenchmark(folders.isEmpty() ? root : QFile::encodeName(QFileInfo(QFile::decodeName(folders)).absoluteFilePath()), mode == "all" ? 3 : rounds);
#else
        std::printf("million: built without xcb, skipped\n");
#endif
    }
    if (chdir(start.constData()) != 0)
        result = 1;
    removeTree(root);
    return result;
}
