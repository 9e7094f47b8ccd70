#include "tagaccess.h"

#include "browser/dirscan.h"
#include "browser/volumes.h"
#include "disklane.h"
#include "tag.h"

#include <QElapsedTimer>

#include <filesystem>
#include <memory>

namespace {
// The path exactly as the file system holds it, whatever its bytes.
std::filesystem::path toFsPath(const QByteArray& path)
{
    return std::filesystem::path(path.toStdString());
}
} // namespace

TagAccess::TagAccess(QObject* parent)
    : QObject(parent)
{
}

TagAccess::~TagAccess()
{
    // The window closes: a Save that still waits on a disk that does not
    // answer is given a last short while, then left; the program does not
    // stay behind a closed window for it.
    m_closing = true;
    finishWrites(ClosingWait);
}

DiskLane* TagAccess::laneFor(const QByteArray& path)
{
    QList<QByteArray> mountPoints;
    for (const MountEntry& mount : mountEntries(mountTable()))
        mountPoints.append(mount.mountPoint);
    const QByteArray volume = mountPointOf(mountPoints, cleanAbsolutePath(path));
    DiskLane*& lane = m_lanes[volume];
    if (!lane)
        lane = new DiskLane(this);
    return lane;
}

void TagAccess::read(
    const QByteArray& path, std::uint8_t titlePos, std::function<void(const TagReading&)> done)
{
    DiskLane* lane = laneFor(path);
    lane->post<TagReading>([path, titlePos] { return ReadTag(toFsPath(path), titlePos); },
        [this, done = std::move(done)](TagReading& reading) {
            if (!m_closing)
                done(reading);
        });
    lane->wait();
}

void TagAccess::write(
    const QByteArray& path, std::int16_t seconds, bool fadeOn, std::uint8_t titlePos, std::string title)
{
    DiskLane* lane = laneFor(path);
    ++m_pendingWrites;
    lane->post<bool>(
        [path, seconds, fadeOn, titlePos, title = std::move(title)] {
            WriteTag(toFsPath(path), seconds, fadeOn, titlePos, title);
            return true;
        },
        [this](bool&) { --m_pendingWrites; });
    lane->wait();
}

bool TagAccess::hasPendingWrites() const
{
    return m_pendingWrites > 0;
}

bool TagAccess::finishWrites(int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    for (DiskLane* lane : std::as_const(m_lanes)) {
        const int left = milliseconds - static_cast<int>(waited.elapsed());
        if (m_pendingWrites == 0 || left <= 0)
            break;
        if (lane->isBusy())
            lane->wait(left);
    }
    return m_pendingWrites == 0;
}
