// The window as it stands after start-up: its controls, their places and
// looks, the keyboard and the artwork.

#include "browser/dirlist.h"
#include "browser/filelist.h"
#include "formfixture.h"
#include "widgets/spinner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

// Checks the freshly built main window against fixed expectations, with no song chosen. Qt Test
// calls init() before and cleanup() after each test function and each data row, so each run gets
// its own start directory and its own Form1 on the stack. Some checks run on the form as
// constructed, while those on the frame, visibility, focus or drawing first show it and wait until
// it is exposed. Design measures are in twips, 15 to a logical pixel, so the tests convert them
// before comparing with Qt's geometry.
class TestForm1Startup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsNarrowCentredAndCleared();
    void outerSizeAndCentreIncludeTheFrame();
    void maximisingChangesNothing();
    void controlsStandAtTheirPlaces_data();
    void controlsStandAtTheirPlaces();
    void looksOfTheControls();
    void keyboardAndCaptions();
    void artworkIsDrawnAtItsLogicalSize();

private:
    // Held by pointer so that it lives for one test only, not as long as the test object.
    std::unique_ptr<StartDirectory> m_tree;
};

void TestForm1Startup::init()
{
    // This has to come before a test builds its Form1, because the lists take their folder while
    // the form is constructed.
    m_tree = std::make_unique<StartDirectory>();
    QVERIFY(m_tree->isValid());
}

void TestForm1Startup::cleanup()
{
    // The test's Form1 is a local and is already destroyed here, so no window outlives its
    // directory.
    m_tree.reset();
}

void TestForm1Startup::startsNarrowCentredAndCleared()
{
    // Everything up to show() tests what the constructor alone has set.
    Form1 form;
    // outerWidth() is in twips and height() in pixels: 5580 twips are 372 pixels.
    QCOMPARE(form.outerWidth(), 5580);
    QCOMPARE(form.height(), 273); // the artwork's height, 4095 twips

    const QRect screen = form.screen()->geometry();
    // The centre is worked out in twips and rounded to pixels only at the end. On a screen 1920
    // wide, (28800 - 5580) / 2 = 11610 twips, which is 774 pixels from the screen's left edge.
    const int left = (screen.width() * 15 - form.outerWidth()) / 2;
    const int top = (screen.height() * 15 - form.outerHeight()) / 2;
    // The screen's own origin is added because on a desktop with several screens it need not be
    // 0,0.
    QCOMPARE(form.frameGeometry().x(), screen.x() + qRound(left / 15.0));
    QCOMPARE(form.frameGeometry().y(), screen.y() + qRound(top / 15.0));

    QVERIFY(control<QCheckBox>(form, "Check2")->isChecked());
    // The name is passed as the message, since a failure inside a loop would not otherwise tell
    // which box it was.
    for (const char* name : { "Check1", "Check3", "Check4" })
        QVERIFY2(!control<QCheckBox>(form, name)->isChecked(), name);
    QCOMPARE(control<QLineEdit>(form, "Text7")->text(), QStringLiteral("0"));
    QCOMPARE(control<QLineEdit>(form, "Text8")->text(), QStringLiteral("0"));
    QVERIFY(control<QLineEdit>(form, "Text7")->isReadOnly());
    QVERIFY(control<QLineEdit>(form, "Text8")->isReadOnly());
    QCOMPARE(control<QLineEdit>(form, "Text1")->text(), QString());
    QCOMPARE(form.songLength(), 0);
    QCOMPARE(form.titlePos(), 0);

    auto* combo = control<QComboBox>(form, "Combo1");
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->currentText(), QStringLiteral("*.SP? - SPC FILES"));
    QVERIFY(!combo->isEditable());
    // The list filters by the part of the combo's entry before the dash, not by the whole text.
    QCOMPARE(control<FileList>(form, "file1")->Pattern(), QStringLiteral("*.SP?"));

    // The lists start here.
    QCOMPARE(control<DirList>(form, "Dir1")->Path(), QFile::encodeName(QDir::currentPath()));
    QCOMPARE(control<FileList>(form, "file1")->Path(), QFile::encodeName(QDir::currentPath()));

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // This check has to follow show(): a child of a window not yet shown reports itself invisible
    // in any case, so it would prove nothing earlier.
    QVERIFY(!control<QLabel>(form, "Label4")->isVisible());
    QCOMPARE(form.windowTitle(), QStringLiteral("Verrowin v1.2"));
    const QList<QSize> iconSizes = form.windowIcon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(16, 16)) && iconSizes.contains(QSize(32, 32)));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(form.minimumSize(), form.maximumSize()); // the user cannot resize it
}

// A frame is known only once the window is shown (offscreen draws one of
// its own, as a window manager does); the outer width and the centre then
// count it.
void TestForm1Startup::outerSizeAndCentreIncludeTheFrame()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (form.frameGeometry() == form.geometry())
        QSKIP("This platform draws no frame");
    // Retried, because a window manager may report its frame some time after the window is
    // exposed. The 372 pixels now include the side borders, while the height below is the client
    // area's alone.
    QTRY_COMPARE(form.frameGeometry().width(), qRound(5580 / 15.0));
    QCOMPARE(form.height(), 273);
    const QRect screen = form.screen()->geometry();
    const int left = (screen.width() * 15 - form.outerWidth()) / 2;
    const int top = (screen.height() * 15 - form.outerHeight()) / 2;
    QCOMPARE(
        form.frameGeometry().topLeft(), screen.topLeft() + QPoint(qRound(left / 15.0), qRound(top / 15.0)));
}

// A title bar that has a maximise button although the window asks for none
// (Qt's own on Wayland): its click leaves the window as it was.
void TestForm1Startup::maximisingChangesNothing()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Taken before the state changes, to compare with the size after the window has gone back.
    const QSize size = form.size();
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
    // The state is polled, since the window may leave the maximised state only after further
    // events.
    QTRY_VERIFY(!(form.windowState() & Qt::WindowMaximized));
    QCOMPARE(form.size(), size);
}

void TestForm1Startup::controlsStandAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    // The QRect only carries the four numbers in twips; it is not a pixel rectangle until the test
    // converts it.
    QTest::addColumn<QRect>("placeInTwips");
    const struct {
        const char* name;
        int left, top, width, height;
    } table[] = {
        { "file1", 120, 120, 2775, 1590 },
        { "Dir1", 3000, 120, 2295, 1605 },
        { "Combo1", 120, 1800, 2775, 315 },
        { "Drive1", 3000, 1800, 2295, 315 },
        { "Text1", 120, 2160, 2190, 285 },
        { "Label4", 2400, 2160, 735, 255 },
        { "Command3", 3120, 2280, 855, 375 },
        { "Check4", 4080, 2280, 230, 255 },
        { "Label7", 4320, 2305, 1215, 255 },
        { "Text7", 120, 2520, 375, 375 },
        { "VScroll1", 480, 2520, 255, 375 },
        { "Text8", 840, 2520, 375, 375 },
        { "VScroll2", 1200, 2520, 255, 375 },
        { "Check1", 1560, 2520, 230, 255 },
        { "Label3", 1800, 2530, 1215, 255 },
        { "Label1", 120, 2925, 495, 255 },
        { "Label2", 840, 2925, 735, 255 },
        { "Image1", 2280, 3000, 1575, 975 },
        { "Check2", 120, 3360, 230, 255 },
        { "Label5", 360, 3375, 1215, 255 },
        { "Check3", 120, 3600, 230, 255 },
        { "Label6", 360, 3615, 1215, 255 },
        { "Text2", 6240, 120, 3855, 3735 },
    };
    // Each row is named after its control, so a failure names it and a single control can be run
    // by itself.
    for (const auto& row : table)
        QTest::newRow(row.name) << QString::fromLatin1(row.name)
                                << QRect(row.left, row.top, row.width, row.height);
}

void TestForm1Startup::controlsStandAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, placeInTwips);
    Form1 form;
    // Looked up as a plain QWidget because the rows cover many classes. The variable hides the
    // fixture's control<>() helper for the rest of this method.
    auto* control = form.findChild<QWidget*>(name);
    QVERIFY(control);
    // The controls stand on the client area, which lies at the window's
    // top left in its designed size.
    auto* client = form.findChild<QWidget*>(QStringLiteral("client"), Qt::FindDirectChildrenOnly);
    QVERIFY(client);
    // The client area keeps its full 731 pixels although the window opens 372 wide. Text2, at 6240
    // twips or pixel 416, therefore lies beyond the right edge at first.
    QCOMPARE(client->geometry(), QRect(0, 0, 731, 273));
    QCOMPARE(control->parentWidget(), client);
    // Each of the four numbers is rounded by itself, and the width is not derived from a rounded
    // right edge. Label7's top of 2305 gives 153.67, so 154; a box's width of 230 gives 15.33, so
    // 15.
    const auto pixels = [](int twips) { return qRound(twips / 15.0); };
    QCOMPARE(control->geometry(),
        QRect(pixels(placeInTwips.x()), pixels(placeInTwips.y()), pixels(placeInTwips.width()),
            pixels(placeInTwips.height())));
}

void TestForm1Startup::looksOfTheControls()
{
    Form1 form;
    for (const char* name : { "Label1", "Label2", "Label3", "Label5", "Label6", "Label7" }) {
        auto* label = control<QLabel>(form, name);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0x80));
        // With no fill of its own, a label lets the artwork show through around its letters.
        QVERIFY2(!label->autoFillBackground(), name);
        QCOMPARE(label->font().bold(), qstrcmp(name, "Label1") == 0 || qstrcmp(name, "Label2") == 0);
    }
    const QStringList texts = { QStringLiteral("Mins"), QStringLiteral("Seconds"),
        QStringLiteral("Song Fade Out"), QStringLiteral("VER"), QStringLiteral("Play in Winamp"),
        QStringLiteral("Play in ZD-spc"), QStringLiteral("Side Bar") };
    // The position in the list picks the label: texts[0] belongs to Label1 and texts[3], "VER", to
    // Label4. A new text must go in at its label's number.
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(control<QLabel>(form, qPrintable(QStringLiteral("Label%1").arg(i + 1)))->text(), texts[i]);

    for (const char* name : { "Check1", "Check2", "Check3", "Check4" }) {
        auto* box = control<QCheckBox>(form, name);
        // The visible caption is a separate label, so the box itself has no text and gives its
        // caption to assistive tools as its accessible name.
        QCOMPARE(box->text(), QString());
        QCOMPARE(box->palette().color(QPalette::Window), QColor(0x00, 0x40, 0x40));
        QVERIFY(box->autoFillBackground());
    }
    QCOMPARE(control<QCheckBox>(form, "Check1")->accessibleName(), QStringLiteral("Song Fade Out"));
    QCOMPARE(control<QPushButton>(form, "Command3")->text(), QStringLiteral("Save"));

    auto* songs = control<QPlainTextEdit>(form, "Text2");
    QVERIFY(songs->isReadOnly());
    QCOMPARE(songs->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(songs->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(songs->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(songs->palette().color(QPalette::Base), QColor(0x00, 0x40, 0x00));
    QCOMPARE(songs->palette().color(QPalette::Text), QColor(0x80, 0xFF, 0x80));
    // This holds only while the form finds no Songs.txt, so the start directory must not provide
    // one.
    QVERIFY(songs->toPlainText().startsWith(QStringLiteral("..Songs.txt Not Found..")));

    auto* minutes = control<Spinner>(form, "VScroll1");
    auto* seconds = control<Spinner>(form, "VScroll2");
    // The ranges run below zero because stepping up lowers the value: -60 stands for 60 minutes
    // and 0 for none.
    QCOMPARE(std::pair(minutes->minimum(), minutes->maximum()), std::pair(-60, 0));
    QCOMPARE(std::pair(seconds->minimum(), seconds->maximum()), std::pair(-59, 0));
    QCOMPARE(minutes->value(), 0);
    QCOMPARE(seconds->value(), 0);
}

void TestForm1Startup::keyboardAndCaptions()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Keyboard focus takes effect only in the active window, so setFocus() further down depends on
    // this.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // Tab runs from the file list through the panel, skipping the read-only
    // boxes and, while the side bar is closed, the song list. The logo, the
    // way to the About box, lies between the side bar's box and the player
    // boxes, as it does on the window from top to bottom.
    QStringList order;
    QWidget* w = control<FileList>(form, "file1");
    // There are 13 stops; the fourteenth step shows that the chain closes on the file list again.
    for (int i = 0; i < 14; ++i, w = w->nextInFocusChain()) {
        // Qt's focus chain links all the window's widgets, labels and inner parts too, so those
        // that Tab would pass over are skipped here.
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&form))
            w = w->nextInFocusChain();
        order << w->objectName();
    }
    QCOMPARE(order,
        (QStringList { QStringLiteral("file1"), QStringLiteral("Dir1"), QStringLiteral("Combo1"),
            QStringLiteral("Drive1"), QStringLiteral("Text1"), QStringLiteral("VScroll1"),
            QStringLiteral("VScroll2"), QStringLiteral("Check1"), QStringLiteral("Command3"),
            QStringLiteral("Check4"), QStringLiteral("Image1"), QStringLiteral("Check2"),
            QStringLiteral("Check3"), QStringLiteral("file1") }));

    // The arrows answer the arrow keys once focused.
    auto* minutes = control<Spinner>(form, "VScroll1");
    minutes->setFocus();
    QTest::keyClick(minutes, Qt::Key_Up);
    // One step up takes the value from 0 to -1, which the box shows as 1 minute and the form
    // counts as 60 seconds.
    QCOMPARE(minutes->value(), -1);
    QCOMPARE(control<QLineEdit>(form, "Text7")->text(), QStringLiteral("1"));
    QCOMPARE(form.songLength(), 60);

    // A click on a box's caption is a click on the box, with the box's handler.
    QTest::mouseClick(control<QLabel>(form, "Label3"), Qt::LeftButton);
    QVERIFY(control<QCheckBox>(form, "Check1")->isChecked());
    QTest::mouseClick(control<QLabel>(form, "Label6"), Qt::LeftButton);
    QVERIFY(control<QCheckBox>(form, "Check3")->isChecked());
    // Check2 starts checked, so finding it clear shows that the click on the caption also ran the
    // code that lets one player box exclude the other.
    QVERIFY(!control<QCheckBox>(form, "Check2")->isChecked());
    for (auto [box, caption] : { std::pair { "Check1", "Song Fade Out" }, { "Check2", "Play in Winamp" },
             { "Check3", "Play in ZD-spc" }, { "Check4", "Side Bar" } })
        QCOMPARE(control<QCheckBox>(form, box)->accessibleName(), QLatin1String(caption));
}

void TestForm1Startup::artworkIsDrawnAtItsLogicalSize()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage artwork(QStringLiteral(":/background.bmp"));
    QCOMPARE(artwork.size(), QSize(732, 273));
    const QImage shown = form.grab().toImage();
    // The grab is in device pixels, so a logical point is multiplied by this ratio: at 2, point
    // 360,140 is read at 720,280.
    const qreal ratio = shown.devicePixelRatio();
    // Points of bare artwork, away from every control, in logical pixels.
    for (const QPoint p : { QPoint(360, 140), QPoint(2, 270), QPoint(300, 200), QPoint(100, 215) }) {
        const QWidget* at = form.childAt(p);
        // Guards the sample points themselves: if a control is moved over one, the test fails here
        // and not with a puzzling colour.
        QVERIFY(!at || at->objectName() == u"client" || at->objectName() == u"Image1");
        const QColor want = artwork.pixelColor(p);
        const QColor got = shown.pixelColor(QPoint(qRound(p.x() * ratio), qRound(p.y() * ratio)));
        // The three channel differences are summed and may reach 23, which leaves room for slight
        // colour shifts in drawing: 8, 8 and 7 pass, 8, 8 and 8 fail.
        QVERIFY2(
            qAbs(want.red() - got.red()) + qAbs(want.green() - got.green()) + qAbs(want.blue() - got.blue())
                < 24,
            qPrintable(
                QStringLiteral("at %1,%2: %3 vs %4").arg(p.x()).arg(p.y()).arg(want.name(), got.name())));
    }
}

// Supplies main() with a QApplication, which the widgets need, and runs the private slots as
// tests.
QTEST_MAIN(TestForm1Startup)
#include "test_form1_startup.moc"
