// The song list side bar: its loading and its sliding.

#include "formfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

namespace {

// Records the outer widths that the window takes while it slides.
class WidthLog : public QObject {
public:
    explicit WidthLog(Form1& form)
        : m_form(form)
    {
        form.installEventFilter(this);
    }
    // One entry for each resize, in pixels and with the frame. A test clears it to look at a
    // second slide alone.
    QList<int> widths;
    // Runs after the width is stored, so the first step is number 1; clearing widths starts the
    // count again.
    std::function<void(int step)> onStep;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            widths << m_form.frameGeometry().width();
            if (onStep)
                onStep(int(widths.size()));
        }
        // The window must still get its own resize event.
        return false;
    }

private:
    Form1& m_form;
};

int pixels(int twips)
{
    // Fifteen twips make one pixel: 5580 gives 372, and 11060 gives 737.33, rounded to 737.
    return qRound(twips / 15.0);
}

} // namespace

class TestSideBar : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void songListIsLoadedAtStartUp_data();
    void songListIsLoadedAtStartUp();
    void opensCentredAndClosesInPlace();
    void songListHasItsFontOnceSeen_data();
    void songListHasItsFontOnceSeen();
    void runsPendingEventsBetweenSteps();
    void clickWhileSlidingIsRefused();
    void closingWhileSlidingStopsTheSteps();

private:
    std::unique_ptr<StartDirectory> m_dir;
};

void TestSideBar::init()
{
    // Each test starts in a new directory without a songs.txt and creates its window as a local,
    // which is gone before cleanup() drops the directory.
    m_dir = std::make_unique<StartDirectory>();
    QVERIFY(m_dir->isValid());
}

void TestSideBar::cleanup()
{
    m_dir.reset();
}

void TestSideBar::songListIsLoadedAtStartUp_data()
{
    // Tells a missing file from an empty one, as both rows have no bytes.
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("missing") << false << QByteArray() << QStringLiteral("..Songs.txt Not Found..");
    QTest::newRow("empty") << true << QByteArray() << QString();
    QTest::newRow("CR LF lines") << true << QByteArray("Zelda 3\r\nMario World\r\n")
                                 << QStringLiteral("Zelda 3\nMario World\n");
    // The literal is cut after \xe1 because the compiler would otherwise take the following "e" as
    // another hex digit.
    QTest::newRow("code page 437") << true
                                   << QByteArray("Pok\x82mon \xc4\xc4 \xb0\xb1 Stra\xe1"
                                                 "e")
                                   << QStringLiteral("Pok\u00e9mon \u2500\u2500 \u2591\u2592 Stra\u00dfe");
}

void TestSideBar::songListIsLoadedAtStartUp()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    // The file has to be there before the window is constructed: the list is read by the
    // constructor, and this test never shows the window.
    if (present)
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("songs.txt")), bytes));
    Form1 form;
    auto* songs = control<QPlainTextEdit>(form, "Text2");
    QCOMPARE(songs->toPlainText().trimmed(), shown.trimmed());
    // A CR LF must count as one line break: two breaks give three blocks, the last of them empty.
    if (shown.contains(QLatin1Char('\n')))
        QCOMPARE(songs->document()->blockCount(), int(shown.count(QLatin1Char('\n'))) + 1);
}

void TestSideBar::opensCentredAndClosesInPlace()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* box = control<QCheckBox>(form, "Check4");
    // Installed once the window is on the screen, so that only the slide's widths are logged.
    WidthLog log(form);
    QCOMPARE(form.frameGeometry().width(), pixels(5580)); // the frame counted once shown

    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    // The whole slide runs inside the click, so the final width can be checked as soon as
    // mouseClick() returns.
    QCOMPARE(form.frameGeometry().width(), pixels(11060));
    QVERIFY(log.widths.first() <= pixels(5600)); // the first step, 5580, may change nothing
    QVERIFY(std::is_sorted(log.widths.cbegin(), log.widths.cend()));
    const QRect screen = form.screen()->geometry();
    // The middle is worked out in twips and only then rounded: on a screen 1920 pixels wide, an
    // outer width of 11060 leaves 28800 - 11060 = 17740, half of it is 8870, and that is pixel
    // 591.
    QCOMPARE(form.frameGeometry().x(), screen.x() + pixels((screen.width() * 15 - form.outerWidth()) / 2));
    const QPoint opened = form.frameGeometry().topLeft();

    log.widths.clear();
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    QCOMPARE(log.widths.first(), pixels(11070)); // widens by 10 twips first
    // It ends 10 twips wider than it began, 373 pixels instead of 372.
    QCOMPARE(form.frameGeometry().width(), pixels(5590));
    QCOMPARE(form.frameGeometry().topLeft(), opened);
}

void TestSideBar::songListHasItsFontOnceSeen_data()
{
    QTest::addColumn<bool>("byOpening"); // or by the keyboard, while still shut
    QTest::newRow("opened") << true;
    QTest::newRow("focused") << false;
}

void TestSideBar::songListHasItsFontOnceSeen()
{
    QFETCH(bool, byOpening);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* songs = control<QPlainTextEdit>(form, "Text2");
    // The list can come into use in two ways, by sliding it open or by tabbing into it while it is
    // shut; both must have set the font by the time the call returns.
    if (byOpening)
        QTest::mouseClick(control<QCheckBox>(form, "Check4"), Qt::LeftButton);
    else
        songs->setFocus(Qt::TabFocusReason);
    // "Terminal", or the system's fixed-width font where there is none.
    const QString family = songs->font().family();
    QVERIFY2(family == u"Terminal" || family == QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
        qPrintable(family));
    QCOMPARE(songs->font().pointSize(), 9);
}

void TestSideBar::runsPendingEventsBetweenSteps()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A timer of 0 ms fires whenever the event loop is run. The slide holds the click for its
    // whole length, so ticks can only grow if it lets events through on its way.
    timer.start(0);
    QTest::mouseClick(control<QCheckBox>(form, "Check4"), Qt::LeftButton);
    QVERIFY2(ticks > 100, qPrintable(QString::number(ticks)));
}

void TestSideBar::clickWhileSlidingIsRefused()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* box = control<QCheckBox>(form, "Check4");
    WidthLog log(form);
    bool clickedDuringSlide = false;
    log.onStep = [&](int step) {
        // Step 50 lies well inside the slide. The flag allows a single click and later proves that
        // it took place.
        if (step == 50 && !clickedDuringSlide) {
            clickedDuringSlide = true;
            QVERIFY(form.isSliding());
            // This click arrives while the outer mouseClick() is still running the slide.
            box->click();
        }
    };
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(clickedDuringSlide);
    // The second click neither cleared the box nor turned the slide round.
    QVERIFY(box->isChecked());
    QCOMPARE(form.frameGeometry().width(), pixels(11060));
    QVERIFY(!form.isSliding());
}

void TestSideBar::closingWhileSlidingStopsTheSteps()
{
    auto form = std::make_unique<Form1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    WidthLog log(*form);
    log.onStep = [&](int step) {
        // The close is queued instead of called from within the resize event, so it comes in where
        // the slide runs pending events between two steps.
        if (step == 30)
            QTimer::singleShot(0, form.get(), [&] { form->close(); });
    };
    QTest::mouseClick(control<QCheckBox>(*form, "Check4"), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(!form->isSliding());
    // Asked for at step 30, the close may take a few more steps to get through, but not ten.
    QVERIFY2(log.widths.size() < 40, qPrintable(QString::number(log.widths.size())));
    form.reset();
}

QTEST_MAIN(TestSideBar)
#include "test_sidebar.moc"
