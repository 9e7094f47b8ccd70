// Start-up: constructing and showing the main window until it is mapped and
// first painted, against a bare window of the same size with a few labels,
// each measured in fresh processes in alternating rounds (time and peak
// memory), so that both pay the same one-time costs of the toolkit. Run it
// in an empty folder, in a real X window (DISPLAY, under Xvfb with or
// without a window manager) or offscreen.
//   startup_bench [runs]     (default 15; the platform is QT_QPA_PLATFORM's)

#include "form1.h"
#include "paintwatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

// One measurement in this process: prints "microseconds peak-kilobytes".
int measureOnce(bool real)
{
    QElapsedTimer clock;
    PaintWatch paint;
    clock.start();
    std::unique_ptr<QWidget> window;
    if (real) {
        window = std::make_unique<Form1>();
    } else {
        window = std::make_unique<QWidget>();
        window->setFixedSize(372, 273);
        for (int i = 0; i < 7; ++i)
            (new QLabel(QStringLiteral("Label %1").arg(i), window.get()))->move(8, 8 + 20 * i);
    }
    window->winId(); // the native window, so that its mapping can be watched
    paint.watch(window.get());
    window->show();
    while (!paint.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 micros = clock.nsecsElapsed() / 1000;
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%lld %ld\n", static_cast<long long>(micros), usage.ru_maxrss);
    return 0;
}

// The platform the measured runs use, as a child process would pick it.
QString platformName()
{
    const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!chosen.isEmpty())
        return chosen;
    return qEnvironmentVariableIsSet("DISPLAY") ? QStringLiteral("xcb") : QStringLiteral("default");
}

struct Figures {
    std::vector<double> millis;
    std::vector<double> megabytes;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 2 && (qstrcmp(argv[1], "--form") == 0 || qstrcmp(argv[1], "--bare") == 0)) {
        QApplication app(argc, argv);
        return measureOnce(qstrcmp(argv[1], "--form") == 0);
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;

    Figures form, bare;
    for (int i = 0; i < runs; ++i) {
        for (auto [flag, figures] : { std::pair { "--form", &form }, std::pair { "--bare", &bare } }) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), { QLatin1String(flag) });
            if (!child.waitForFinished(30000) || child.exitCode() != 0) {
                std::fprintf(stderr, "measurement run failed\n");
                return 1;
            }
            long long micros = 0;
            long kilobytes = 0;
            if (std::sscanf(child.readAllStandardOutput().constData(), "%lld %ld", &micros, &kilobytes) != 2)
                return 1;
            figures->millis.push_back(micros / 1000.0);
            figures->megabytes.push_back(kilobytes / 1024.0);
        }
    }
    const double formMs = median(form.millis), bareMs = median(bare.millis);
    const double formMb = median(form.megabytes), bareMb = median(bare.megabytes);
    std::printf(
        "start-up to the first paint of the mapped window, median of %d fresh processes each (platform %s)\n",
        runs, qPrintable(platformName()));
    std::printf("  bare widget (baseline): %8.2f ms  %7.1f MB peak\n", bareMs, bareMb);
    std::printf("  Form1:                  %8.2f ms  %7.1f MB peak\n", formMs, formMb);
    std::printf("  ratio:                  %8.2fx    %7.2fx   (goal: within 1.2x)\n", formMs / bareMs,
        formMb / bareMb);
    return 0;
}
