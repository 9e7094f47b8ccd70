// The lane: calls run in order off the calling thread, a wait is bounded by
// the lack of progress, a late answer comes from the event loop, and an
// abandoned lane delivers nothing of what it had.

#include "disk/disklane.h"

#include <QTest>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
// A call that does not return until it is let go, as one on a disk that does not answer.
class Gate {
public:
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};
} // namespace

class TestDiskLane : public QObject {
    Q_OBJECT
private slots:
    void deliversInOrderWithinTheWait();
    void answerThatDoesNotComeInTimeComesLater();
    void abandonedLaneDeliversNothingOfWhatItHad();
    void longCallThatKeepsGoingIsWaitedFor();
};

void TestDiskLane::deliversInOrderWithinTheWait()
{
    DiskLane lane;
    QList<int> delivered;
    const auto caller = std::this_thread::get_id();
    bool offThread = true;
    for (int i = 1; i <= 3; ++i) {
        lane.post<int>(
            [i, caller, &offThread] {
                offThread = offThread && std::this_thread::get_id() != caller;
                return i;
            },
            [&](int& value) { delivered.append(value); });
    }
    QVERIFY(lane.wait());
    QCOMPARE(delivered, (QList<int> { 1, 2, 3 }));
    QVERIFY(offThread);
    QVERIFY(!lane.isBusy());
}

void TestDiskLane::answerThatDoesNotComeInTimeComesLater()
{
    Gate gate;
    DiskLane lane;
    QList<int> delivered;
    lane.post<int>(
        [&gate] {
            gate.pass();
            return 1;
        },
        [&](int& value) { delivered.append(value); });
    lane.post<int>([] { return 2; }, [&](int& value) { delivered.append(value); });
    QVERIFY(!lane.wait(20)); // it returns, the call still stuck
    QVERIFY(lane.isBusy());
    QVERIFY(delivered.isEmpty());
    gate.open();
    QTRY_COMPARE(delivered, (QList<int> { 1, 2 }));
    QVERIFY(!lane.isBusy());
}

void TestDiskLane::abandonedLaneDeliversNothingOfWhatItHad()
{
    Gate gate;
    DiskLane lane;
    QList<int> delivered;
    lane.post<int>(
        [&gate] {
            gate.pass();
            return 1;
        },
        [&](int& value) { delivered.append(value); });
    lane.post<int>([] { return 2; }, [&](int& value) { delivered.append(value); });
    QVERIFY(!lane.wait(20));
    lane.abandon();
    QVERIFY(!lane.isBusy());
    // The next call is not held up by the stuck one.
    lane.post<int>([] { return 3; }, [&](int& value) { delivered.append(value); });
    QVERIFY(lane.wait());
    QCOMPARE(delivered, QList<int> { 3 });
    gate.open();
    QTest::qWait(100);
    QCOMPARE(delivered, QList<int> { 3 });
}

void TestDiskLane::longCallThatKeepsGoingIsWaitedFor()
{
    DiskLane lane;
    bool delivered = false;
    // Far longer than the wait, but never long without progress.
    lane.post<bool>(
        [] {
            for (int i = 0; i < 60; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                noteDiskProgress();
            }
            return true;
        },
        [&](bool& value) { delivered = value; });
    QVERIFY(lane.wait(100));
    QVERIFY(delivered);
}

QTEST_GUILESS_MAIN(TestDiskLane)
#include "test_disklane.moc"
