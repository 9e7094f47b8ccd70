#include "folderread.h"

#include "disk/disklane.h"

FolderRead::FolderRead(
    const QByteArray& directory, bool subdirectories, const std::optional<QString>& filePattern)
    : m_directory(directory)
    , m_subdirectories(subdirectories)
    , m_filePattern(filePattern)
{
}

void FolderRead::start(DiskLane* lane)
{
    // The delivery holds the reading weakly: a reading nobody wants any more
    // is dropped when it comes, and the object is never let go on the lane's thread.
    lane->post<FolderReading>(
        [directory = m_directory, subdirectories = m_subdirectories, pattern = m_filePattern] {
            return readFolder(directory, subdirectories, pattern);
        },
        [weak = m_self](FolderReading& reading) {
            const std::shared_ptr<FolderRead> self = weak.lock();
            if (!self)
                return;
            self->m_reading = std::move(reading);
            self->m_done = true;
            emit self->finished();
        });
}

std::shared_ptr<FolderRead> startFolderRead(DiskLane* lane, const QByteArray& directory, bool subdirectories,
    const std::optional<QString>& filePattern)
{
    auto read = std::make_shared<FolderRead>(directory, subdirectories, filePattern);
    read->m_self = read;
    read->start(lane);
    return read;
}
