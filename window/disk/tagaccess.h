#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

class DiskLane;
struct TagReading;

// The window's reading and writing of tags (ReadTag, WriteTag), on lanes: one
// for each volume, so that a volume that does not answer holds up only the
// calls on that volume. Calls on one volume run in the order they were made,
// so a Save is written in the order the user saved, and a reading made after
// a Save reads what was saved. Each call waits a short while, so that on a
// disk that answers it is done when the call returns.
class TagAccess : public QObject {
    Q_OBJECT
public:
    explicit TagAccess(QObject* parent = nullptr);
    // Gives the Saves still waiting a last while to be written (see finishWrites).
    ~TagAccess() override;

    // Reads path's tag; done gets the reading, within this call if the disk
    // answers in time, otherwise later from the event loop.
    void read(const QByteArray& path, std::uint8_t titlePos, std::function<void(const TagReading&)> done);
    // Writes the tag into path, after every call made before on its volume.
    void write(
        const QByteArray& path, std::int16_t seconds, bool fadeOn, std::uint8_t titlePos, std::string title);

    // Whether a write has not been done yet.
    bool hasPendingWrites() const;
    // Waits at most milliseconds for every write to be done; true when they are.
    bool finishWrites(int milliseconds);

    // How long the window, closing, waits for Saves still waiting on a disk.
    static constexpr int ClosingWait = 1000;

private:
    DiskLane* laneFor(const QByteArray& path);

    QHash<QByteArray, DiskLane*> m_lanes; // mount point -> its lane
    int m_pendingWrites = 0;
    bool m_closing = false; // no reading is handed on once the window goes
};
