#include "disklane.h"

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/fsuid.h>

namespace {
const QEvent::Type DeliveryEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// An idle thread stays a little for the next call, so that a burst of calls
// (the rows of a folder being mended) does not start a thread for each.
constexpr auto Linger = std::chrono::seconds(2);

thread_local std::atomic<std::uint64_t>* t_progress = nullptr;
} // namespace

using Work = std::function<std::function<void()>()>;

// What the lane's thread and the lane share. The thread holds it as long as
// it runs, so that a thread that returns long after its lane was abandoned or
// destroyed still finds it.
struct DiskLane::Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Work> todo;
    std::deque<std::function<void()>> done;
    std::uint64_t posted = 0; // counted on post
    std::uint64_t finished = 0; // counted when a call returned
    std::uint64_t delivered = 0; // counted by the lane's thread of events
    bool threadRunning = false;
    bool eventPosted = false;
    bool abandoned = false;
    QObject* receiver = nullptr; // cleared under the mutex when the lane lets go
    std::atomic<std::uint64_t> progress { 0 };

    // Runs one call and files its result; called without the lock held.
    void run(Work& work)
    {
        std::function<void()> delivery;
        try {
            delivery = work();
        } catch (...) {
            // Out of memory or threads: the call is dropped, its answer with it.
        }
        work = nullptr;
        std::unique_lock lock(mutex);
        if (abandoned) {
            lock.unlock();
            return; // delivery goes here, on this thread, without being run
        }
        ++finished;
        done.push_back(std::move(delivery));
        if (!eventPosted && receiver) {
            eventPosted = true;
            QCoreApplication::postEvent(receiver, new QEvent(DeliveryEvent));
        }
        changed.notify_all();
    }

    static void serve(std::shared_ptr<Queue> queue)
    {
        t_progress = &queue->progress;
        std::unique_lock lock(queue->mutex);
        for (;;) {
            if (queue->todo.empty())
                queue->changed.wait_for(
                    lock, Linger, [&] { return !queue->todo.empty() || queue->abandoned; });
            if (queue->todo.empty() || queue->abandoned) {
                queue->threadRunning = false;
                return;
            }
            Work work = std::move(queue->todo.front());
            queue->todo.pop_front();
            lock.unlock();
            queue->run(work);
            lock.lock();
        }
    }
};

DiskLane::DiskLane(QObject* parent)
    : QObject(parent)
    , m_queue(std::make_shared<Queue>())
{
    m_queue->receiver = this;
}

DiskLane::~DiskLane()
{
    abandon();
}

void DiskLane::post(Work work)
{
    // The call acts for the thread that asks: it runs with that thread's
    // file-system identity (on Linux a thread's own, which a caller may have
    // changed to act as another user).
    const auto user = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1)));
    const auto group = static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1)));
    work = [work = std::move(work), user, group]() mutable {
        const auto groupBefore = static_cast<gid_t>(setfsgid(group));
        const auto userBefore = static_cast<uid_t>(setfsuid(user));
        auto delivery = work();
        setfsuid(userBefore);
        setfsgid(groupBefore);
        return delivery;
    };
    const std::shared_ptr<Queue> queue = m_queue;
    std::unique_lock lock(queue->mutex);
    queue->todo.push_back(std::move(work));
    ++queue->posted;
    queue->changed.notify_all();
    if (queue->threadRunning)
        return;
    queue->threadRunning = true;
    try {
        std::thread(&Queue::serve, queue).detach();
        return;
    } catch (const std::system_error&) {
        queue->threadRunning = false;
    }
    // No thread to be had: the call runs here, as it would without lanes.
    Work here = std::move(queue->todo.back());
    queue->todo.pop_back();
    lock.unlock();
    queue->run(here);
}

bool DiskLane::wait(int milliseconds)
{
    const std::shared_ptr<Queue> queue = m_queue;
    {
        std::unique_lock lock(queue->mutex);
        const std::uint64_t target = queue->posted;
        for (;;) {
            const std::uint64_t progress = queue->progress.load(std::memory_order_relaxed);
            if (queue->changed.wait_for(
                    lock, std::chrono::milliseconds(milliseconds), [&] { return queue->finished >= target; }))
                break;
            if (queue->progress.load(std::memory_order_relaxed) == progress)
                break; // nothing moved for the whole while: the disk does not answer
        }
    }
    deliverDone();
    return !isBusy();
}

bool DiskLane::isBusy() const
{
    std::lock_guard lock(m_queue->mutex);
    return m_queue->delivered < m_queue->posted;
}

void DiskLane::abandon()
{
    std::deque<Work> todo;
    std::deque<std::function<void()>> done;
    {
        std::lock_guard lock(m_queue->mutex);
        m_queue->abandoned = true;
        m_queue->receiver = nullptr;
        todo.swap(m_queue->todo);
        done.swap(m_queue->done);
        m_queue->changed.notify_all();
    }
    m_queue = std::make_shared<Queue>();
    m_queue->receiver = this;
}

bool DiskLane::event(QEvent* event)
{
    if (event->type() != DeliveryEvent)
        return QObject::event(event);
    deliverDone();
    return true;
}

void DiskLane::deliverDone()
{
    const std::shared_ptr<Queue> queue = m_queue;
    {
        std::lock_guard lock(queue->mutex);
        queue->eventPosted = false;
    }
    // A delivery may post, wait or abandon: each result is taken out alone,
    // and none of an abandoned queue is delivered.
    while (queue == m_queue) {
        std::function<void()> delivery;
        {
            std::lock_guard lock(queue->mutex);
            if (queue->done.empty())
                return;
            delivery = std::move(queue->done.front());
            queue->done.pop_front();
            ++queue->delivered;
        }
        if (delivery)
            delivery();
    }
}

void noteDiskProgress()
{
    if (t_progress)
        t_progress->fetch_add(1, std::memory_order_relaxed);
}
