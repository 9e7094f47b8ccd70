// Which of a window manager's answers to the side bar's resizes reach Qt:
// the late ones, of widths the slide has already left, do not; the answer to
// the width asked last, sizes the manager chose itself and every answer after
// the slide's last step do. A lost answer would leave Qt with a size the
// window does not have.

#include "widgets/lateresizes.h"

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
    void everyAnswerPassesAfterStop();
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
        const char* r = ratio == 1.0 ? "" : ", at ratio 2";
        QTest::addRow("%s%s", "opening: the first width", r) << 370 << ratio << 370 << Height << Window << false << false;
        QTest::addRow("%s%s", "opening: a step left", r) << 370 << ratio << 373 << Height << Window << true << false;
        QTest::addRow("%s%s", "opening: the width asked last", r) << 370 << ratio << 374 << Height << Window << true << true;
        QTest::addRow("%s%s", "opening: wider than asked", r) << 370 << ratio << 380 << Height << Window << false << true;
        QTest::addRow("%s%s", "opening: narrower than the first", r) << 370 << ratio << 360 << Height << Window << false << true;
        QTest::addRow("%s%s", "opening: another height", r) << 370 << ratio << 373 << Height + 1 << Window << false << true;
        QTest::addRow("%s%s", "opening: another window", r) << 370 << ratio << 373 << Height << Window + 1 << false << true;
        QTest::addRow("%s%s", "closing: the first width", r) << 736 << ratio << 736 << Height << Window << true << false;
        QTest::addRow("%s%s", "closing: a step left", r) << 736 << ratio << 733 << Height << Window << false << false;
        QTest::addRow("%s%s", "closing: the width asked last", r) << 736 << ratio << 732 << Height << Window << false << true;
        QTest::addRow("%s%s", "closing: narrower than asked", r) << 736 << ratio << 700 << Height << Window << true << true;
        QTest::addRow("%s%s", "closing: wider than the first", r) << 736 << ratio << 740 << Height << Window << true << true;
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

void TestLateResizes::everyAnswerPassesAfterStop()
{
    LateResizes filter(Window, QSize(370, Height), 1);
    filter.asked(371);
    filter.asked(373);
    QVERIFY(!passes(filter, 371));
    filter.stop();
    QVERIFY(passes(filter, 371));
    QVERIFY(passes(filter, 373));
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
