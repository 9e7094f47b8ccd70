#pragma once

#include <QObject>

#include <functional>
#include <memory>

// A file system call can wait without end: a network share whose server went
// away, a stopped FUSE daemon, a dying disk. A thread waiting in such a call
// cannot be cancelled, so none of them runs on the window's thread.
//
// A lane runs calls one after the other, in the order they were posted, on a
// thread of its own, and hands each result back on the thread of the lane
// (the window's) in the same order: inside wait() when it comes in time,
// otherwise from the event loop. A lane whose thread is stuck holds up only
// the calls posted to it; abandon() lets go of that thread, which ends on
// its own whenever its call returns, and nothing it finds is delivered. No
// thread of a lane is ever joined, so the program can always exit.
class DiskLane : public QObject {
    Q_OBJECT
public:
    // How long a handler waits for the disk (milliseconds without progress)
    // before it lets the answer come later: long enough that a healthy disk
    // always answers within it, short enough that the window still answers
    // its window manager.
    static constexpr int HandlerWait = 40;

    explicit DiskLane(QObject* parent = nullptr);
    ~DiskLane() override;

    // Runs work on the lane's thread; what it returns is run afterwards on
    // the lane's thread of events (the delivery). work must not touch
    // objects of the window; the delivery may.
    void post(std::function<std::function<void()>()> work);

    template <typename Result> void post(std::function<Result()> work, std::function<void(Result&)> deliver)
    {
        post([work = std::move(work), deliver = std::move(deliver)]() mutable -> std::function<void()> {
            auto result = std::make_shared<Result>(work());
            return [deliver = std::move(deliver), result] { deliver(*result); };
        });
    }

    // Waits until everything posted so far has been delivered, or until the
    // lane has made no progress for milliseconds (a long reading that keeps
    // going is waited for). Delivers what is done, in order. True when
    // nothing is left.
    bool wait(int milliseconds = HandlerWait);
    // Whether something posted has not been delivered yet.
    bool isBusy() const;

    // Drops the calls not yet started and every result still to come; the
    // next post starts on a new thread.
    void abandon();

protected:
    bool event(QEvent* event) override;

private:
    struct Queue;
    void deliverDone();

    std::shared_ptr<Queue> m_queue;
};

// Called by a long disk call (a reading of a big folder) now and then, so that
// a lane waiting for it sees it is still making progress. Does nothing
// outside a lane's thread.
void noteDiskProgress();
