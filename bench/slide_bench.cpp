// The side bar's opening: its 275 steps in the real window, against the same
// resize loop (setting the width, then running pending events) on a plain
// widget of the same size with the same background and song list, in the
// same run, the two in alternating rounds. Run offscreen or in a real X
// window under Xvfb, with or without a window manager (QT_QPA_PLATFORM /
// DISPLAY). The first opening after start-up is timed too, in fresh
// processes: each starts the window, waits until it is on the screen and
// quiet, and opens the side bar once.
//   slide_bench [rounds]     (default 7; the median round of each is shown)

#include "form1.h"
#include "twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

QString songListText()
{
    QString text;
    for (int i = 1; i <= 400; ++i)
        text += QStringLiteral("%1. Some Game - Some Song Title\r\n").arg(i, 3);
    return text;
}

class Plain : public QWidget {
public:
    Plain()
    {
        // Converted once, as the window does with its artwork.
        m_background = QPixmap::fromImage(
            QImage(QStringLiteral(":/background.bmp")).convertToFormat(QImage::Format_RGB32));
        setFixedSize(372, 273);
        auto* songs = new QPlainTextEdit(this);
        songs->setGeometry(416, 8, 257, 249);
        songs->setLineWrapMode(QPlainTextEdit::NoWrap);
        songs->setPlainText(songListText());
        // No blinking cursor in this window: its timer would run in the
        // middle of the other window's slide.
        songs->setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_background);
    }

private:
    QPixmap m_background;
};

double timeOpening(Form1& form)
{
    auto* box = form.findChild<QCheckBox*>(QStringLiteral("Check4"));
    QElapsedTimer clock;
    clock.start();
    box->click(); // opens: all 275 steps run inside this handler
    const double ms = clock.nsecsElapsed() / 1e6;
    box->click(); // and shut again for the next round
    return ms;
}

double timePlainLoop(Plain& plain)
{
    QElapsedTimer clock;
    clock.start();
    for (int w = 5580; w < 11070; w += 20) {
        plain.setFixedSize(twips::toPixels(w), plain.height());
        QCoreApplication::processEvents();
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    plain.setFixedSize(twips::toPixels(5580), plain.height());
    QCoreApplication::processEvents();
    return ms;
}

// Waits until both windows are on the screen and a window manager, if there
// is one, has framed and placed them: a round timed before that measures the
// manager's first handling of the windows, not the slide.
void settle(std::initializer_list<QWidget*> windows)
{
    const auto exposed = [&] {
        return std::all_of(windows.begin(), windows.end(),
            [](QWidget* w) { return w->windowHandle() && w->windowHandle()->isExposed(); });
    };
    QElapsedTimer clock;
    clock.start();
    while (!exposed() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QEventLoop quiet; // the manager's late answers: frame, place, focus
    QTimer::singleShot(500, &quiet, &QEventLoop::quit);
    quiet.exec();
}

// The window with its song list, and the plain window, shown and settled.
void showBoth(Form1& form, Plain& plain)
{
    form.findChild<QPlainTextEdit*>(QStringLiteral("Text2"))->setPlainText(songListText());
    form.show();
    plain.show();
    settle({ &form, &plain });
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

// In a fresh process: the plain loop's time (a later round) and the first
// opening of the window's side bar, on one line. The plain loop is timed
// before the opening and again after it, where it runs quicker (as in the
// alternating rounds), and the quicker of the two is its time.
int firstOpening()
{
    Form1 form;
    Plain plain;
    showBoth(form, plain);
    timePlainLoop(plain);
    const double plainBefore = timePlainLoop(plain);
    const double firstMs = timeOpening(form);
    const double plainAfter = timePlainLoop(plain);
    std::printf("%.3f %.3f\n", std::min(plainBefore, plainAfter), firstMs);
    return 0;
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--first") == 0)
        return firstOpening();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    Form1 form;
    Plain plain;
    showBoth(form, plain);
    // A first round of each, not counted, loads what a slide needs the first
    // time (the panel's picture, the song list's font and layout).
    timePlainLoop(plain);
    timeOpening(form);

    std::vector<double> formMs, plainMs;
    for (int i = 0; i < rounds; ++i) {
        plainMs.push_back(timePlainLoop(plain));
        formMs.push_back(timeOpening(form));
    }
    const double plainMedian = median(plainMs), formMedian = median(formMs);
    std::printf("side bar opening, 275 steps, median of %d alternating rounds (platform %s)\n", rounds,
        qPrintable(QGuiApplication::platformName()));
    std::printf("  plain resize loop (baseline): %8.1f ms\n", plainMedian);
    std::printf("  Form1 opening:                %8.1f ms\n", formMedian);
    std::printf("  ratio:                        %8.2fx   (goal: within 1.0x)\n", formMedian / plainMedian);

    // The first opening after start-up, each in a process of its own.
    std::vector<double> firstMs, firstPlainMs;
    for (int i = 0; i < rounds; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--first") });
        if (!child.waitForFinished(60'000) || child.exitCode() != 0)
            return 1;
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 2)
            return 1;
        firstPlainMs.push_back(figures[0].toDouble());
        firstMs.push_back(figures[1].toDouble());
    }
    const double firstPlain = median(firstPlainMs), first = median(firstMs);
    std::printf("first opening after start-up, median of %d fresh processes\n", rounds);
    std::printf("  plain resize loop (baseline): %8.1f ms\n", firstPlain);
    std::printf("  Form1 first opening:          %8.1f ms\n", first);
    std::printf("  ratio:                        %8.2fx   (goal: at most 0.5x)\n", first / firstPlain);
    return 0;
}
