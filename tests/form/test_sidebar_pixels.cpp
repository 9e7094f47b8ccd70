// What the window shows while the side bar slides: at every sampled step the
// pixels on the screen are those that the controls paint themselves, also
// after a key or a timer changed a control in the middle of the slide. One
// pixel may differ slightly: Qt's Fusion style draws an arrow of the song
// list's scroll bar a few levels lighter or darker depending on whether the
// window's edge cuts the bar.

#include "formfixture.h"
#include "widgets/spinner.h"

#include <QCheckBox>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

// Counts the paint events that a widget gets.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// At the start of every step (the window's resize), runs onStep with the
// step's number and the window's width before it: the screen then still
// shows the step before, in that width.
class StepWatch : public QObject {
public:
    explicit StepWatch(Form1& form) { form.installEventFilter(this); }
    std::function<void(int step, int shownWidth)> onStep;
    int steps = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && onStep)
            onStep(++steps, static_cast<QResizeEvent*>(event)->oldSize().width());
        return false;
    }
};

// How two pictures differ in their common part: the number of pixels that
// differ and the largest difference of one colour channel.
struct Difference {
    int pixels = 0;
    int most = 0;
};

Difference compare(const QImage& a, const QImage& b, QSize size)
{
    Difference difference;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int most = std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
            if (most > 0) {
                ++difference.pixels;
                difference.most = std::max(difference.most, most);
            }
        }
    }
    return difference;
}

} // namespace

class TestSideBarPixels : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void screenShowsTheLiveControls_data();
    void screenShowsTheLiveControls();

private:
    std::unique_ptr<StartDirectory> m_dir;
};

void TestSideBarPixels::init()
{
    m_dir = std::make_unique<StartDirectory>();
    QVERIFY(m_dir->isValid());
    QString songs;
    for (int i = 1; i <= 40; ++i)
        songs += QStringLiteral("%1. Some Game - Song %1\r\n").arg(i);
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("songs.txt")), songs.toLatin1()));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("one.SPC")), spcBytes('1', 95, "First Song")));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
}

void TestSideBarPixels::cleanup()
{
    m_dir.reset();
}

void TestSideBarPixels::screenShowsTheLiveControls_data()
{
    // What happens in the middle of the slide, between two steps.
    QTest::addColumn<QString>("change");
    QTest::newRow("nothing") << QString();
    QTest::newRow("key on the minute spinner") << QStringLiteral("key");
    QTest::newRow("timer sets the title") << QStringLiteral("timer");
}

void TestSideBarPixels::screenShowsTheLiveControls()
{
    QFETCH(QString, change);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickEntry(control<QAbstractItemView>(form, "file1"), QStringLiteral("one.SPC")));
    QCOMPARE(control<QLineEdit>(form, "Text1")->text(), QStringLiteral("First Song"));
    auto* client = form.findChild<QWidget*>(QStringLiteral("client"));
    QVERIFY(client);
    PaintCount songPaints(control<QPlainTextEdit>(form, "Text2")->viewport());

    constexpr int ChangeStep = 100;
    int samples = 0;
    StepWatch watch(form);
    watch.onStep = [&](int step, int shownWidth) {
        if (step == ChangeStep && change == u"key") {
            auto* minutes = control<Spinner>(form, "VScroll1");
            QCoreApplication::postEvent(minutes, new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
        } else if (step == ChangeStep && change == u"timer") {
            QTimer::singleShot(
                0, &form, [&] { control<QLineEdit>(form, "Text1")->setText(QStringLiteral("Other")); });
        }
        // Every 20th step, and each of the steps just after the change.
        if (step % 20 != 0 && (step <= ChangeStep || step > ChangeStep + 4))
            return;
        QGraphicsEffect* effect = client->graphicsEffect();
        if (!effect)
            return;
        // The screen (the window's backing store, or the X server's window),
        // against the controls painted live into an image of the same kind.
        const QImage shown = form.screen()->grabWindow(form.winId()).toImage();
        const qreal ratio = form.devicePixelRatioF();
        QImage live(form.size() * ratio, shown.format());
        live.setDevicePixelRatio(ratio);
        effect->setEnabled(false);
        form.render(&live);
        effect->setEnabled(true);
        const QSize both
            = shown.size().boundedTo(live.size()).boundedTo(QSize(qRound(shownWidth * ratio), live.height()));
        QVERIFY2(both.width() >= 372 && both.height() >= 273,
            qPrintable(QStringLiteral("step %1: %2x%3").arg(step).arg(both.width()).arg(both.height())));
        const Difference difference = compare(shown, live, both);
        QVERIFY2(difference.pixels <= 4 && difference.most <= 16,
            qPrintable(QStringLiteral("step %1: %2 pixels differ from the live controls, by up to %3")
                           .arg(step)
                           .arg(difference.pixels)
                           .arg(difference.most)));
        ++samples;
    };
    QTest::mouseClick(control<QCheckBox>(form, "Check4"), Qt::LeftButton);
    QCOMPARE(form.frameGeometry().width(), qRound(11060 / 15.0));
    QVERIFY2(samples >= 15, qPrintable(QString::number(samples)));
    if (change == u"key") {
        QCOMPARE(control<QLineEdit>(form, "Text7")->text(), QStringLiteral("2"));
    } else if (change == u"timer") {
        QCOMPARE(control<QLineEdit>(form, "Text1")->text(), QStringLiteral("Other"));
    }
    // The song list is not painted again on every step (the samples
    // themselves paint it once each).
    QVERIFY2(songPaints.paints < 60, qPrintable(QString::number(songPaints.paints)));
}

QTEST_MAIN(TestSideBarPixels)
#include "test_sidebar_pixels.moc"
