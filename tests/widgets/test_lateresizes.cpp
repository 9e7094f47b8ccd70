// Which of a window manager's answers to the side bar's resizes reach Qt:
// the late ones, of widths the slide has already left, do not, also once the
// slide has ended; the answer to the width asked last and sizes the manager
// chose itself do, and every answer after the last one. A lost answer would
// leave Qt with a size the window does not have; a late one let through
// sizes the window back.

#include "widgets/lateresizes.h"

#include <QPointer>
#include <QSize>
#include <QTest>

#include <xcb/xcb.h>

namespace {

constexpr quint32 Window = 0x400006;
constexpr int Height = 273;

// Whether the filter lets a ConfigureNotify of window through.
bool passes(LateResizes& filter, int width, int height = Height, quint32 window = Window, bool sent = false)
{
    xcb_configure_notify_event_t event {};
    event.response_type = XCB_CONFIGURE_NOTIFY | (sent ? 0x80 : 0);
    event.event = event.window = window;
    event.width = quint16(width);
    event.height = quint16(height);
    return !filter.nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), &event, nullptr);
}

} // namespace

class TestLateResizes : public QObject {
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void afterTheSlide();
    void aNewSlideEndsTheOneBefore();
    void otherEventsPass();
};

void TestLateResizes::answers_data()
{
    // The slide from 370 asked for 371, 373 and 374 (opening) or from 736
    // for 735, 733 and 732 (closing), at a ratio of 1 or 2 (then in twice
    // the pixels, as the X server counts them).
    QTest::addColumn<int>("first");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("width"); // of the answer, in logical pixels
    QTest::addColumn<int>("height");
    QTest::addColumn<quint32>("window");
    QTest::addColumn<bool>("sent"); // by the manager, not by the server
    QTest::addColumn<bool>("passes");
    for (const qreal ratio : { 1.0, 2.0 }) {
        const char* at = ratio == 1.0 ? "" : ", at ratio 2";
        const auto row = [&](const char* name, int first, int width, bool passes, int height = Height,
                             quint32 window = Window, bool sent = false) {
            QTest::addRow("%s%s", name, at) << first << ratio << width << height << window << sent << passes;
        };
        row("opening: the first width", 370, 370, false);
        row("opening: a step left, sent", 370, 373, false, Height, Window, true);
        row("opening: the width asked last, sent", 370, 374, true, Height, Window, true);
        row("opening: wider than asked", 370, 380, true);
        row("opening: narrower than the first", 370, 360, true);
        row("opening: another height", 370, 373, true, Height + 1);
        row("opening: another window", 370, 373, true, Height, Window + 1);
        row("closing: the first width, sent", 736, 736, false, Height, Window, true);
        row("closing: a step left", 736, 733, false);
        row("closing: the width asked last", 736, 732, true);
        row("closing: narrower than asked, sent", 736, 700, true, Height, Window, true);
        row("closing: wider than the first, sent", 736, 740, true, Height, Window, true);
    }
}

void TestLateResizes::answers()
{
    QFETCH(int, first);
    QFETCH(qreal, ratio);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(quint32, window);
    QFETCH(bool, sent);
    QFETCH(bool, passes);
    LateResizes filter(Window, QSize(first, Height) * ratio, ratio);
    const int step = first < 500 ? 1 : -1;
    for (const int asked : { first + step, first + 3 * step, first + 4 * step })
        filter.asked(asked);
    QCOMPARE(::passes(filter, qRound(width * ratio), qRound(height * ratio), window, sent), passes);
}

void TestLateResizes::afterTheSlide()
{
    // Late answers are still dropped once the slide has ended, until the
    // answer to the last width comes; then every answer passes.
    QObject window;
    QPointer<LateResizes> filter = new LateResizes(Window, QSize(370, Height), 1, &window);
    filter->asked(371);
    filter->asked(373);
    filter->finish();
    QVERIFY(!passes(*filter, 371));
    QVERIFY(passes(*filter, 373));
    QVERIFY(passes(*filter, 371));
    QTRY_VERIFY(!filter); // and it goes away

    // Where that answer never comes, it goes away after a while.
    filter = new LateResizes(Window, QSize(370, Height), 1, &window);
    filter->asked(373);
    filter->finish();
    QVERIFY(!passes(*filter, 371));
    QTRY_VERIFY_WITH_TIMEOUT(!filter, LateResizes::LastAnswerWait * 3);
}

void TestLateResizes::aNewSlideEndsTheOneBefore()
{
    // Opened, and shut again before the manager's answers came: the closing
    // steps' widths lie among the opening's late ones, and the answer to the
    // closing's last width must reach Qt.
    QObject window;
    QPointer<LateResizes> opening = new LateResizes(Window, QSize(370, Height), 1, &window);
    opening->asked(735);
    opening->finish();
    LateResizes closing(Window, QSize(735, Height), 1, &window);
    closing.asked(372);
    closing.finish();
    QTRY_VERIFY(!opening);
    QVERIFY(passes(closing, 372));
}

void TestLateResizes::otherEventsPass()
{
    LateResizes filter(Window, QSize(370, Height), 1);
    filter.asked(373);
    xcb_expose_event_t expose {};
    expose.response_type = XCB_EXPOSE;
    expose.window = Window;
    expose.width = 371;
    expose.height = Height;
    QVERIFY(!filter.nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), &expose, nullptr));
    xcb_configure_notify_event_t late {};
    late.response_type = XCB_CONFIGURE_NOTIFY;
    late.window = Window;
    late.width = 371;
    late.height = Height;
    QVERIFY(!filter.nativeEventFilter(QByteArrayLiteral("windows_generic_MSG"), &late, nullptr));
}

QTEST_MAIN(TestLateResizes)
#include "test_lateresizes.moc"
