#pragma once

#include "dirscan.h"

#include <QObject>

#include <memory>
#include <optional>

class DiskLane;

// One reading of a folder, made on a lane and taken by the lists: the
// directory list reads the folder once for its subfolders and the files the
// file list shows, and hands the reading on with its change of path. The
// reading may still be on its way: finished() says when it is there.
class FolderRead : public QObject {
    Q_OBJECT
public:
    // What to read: subfolders, files matching filePattern, or both.
    FolderRead(const QByteArray& directory, bool subdirectories, const std::optional<QString>& filePattern);

    QByteArray directory() const { return m_directory; }
    const std::optional<QString>& filePattern() const { return m_filePattern; }
    bool isDone() const { return m_done; }
    // The reading, once done.
    const FolderReading& reading() const { return m_reading; }
    // Takes the files out of the reading (for the one list that shows them).
    std::vector<ListedName> takeFiles() { return std::move(m_reading.files); }
    std::vector<ListedName> takeSubdirectories() { return std::move(m_reading.subdirectories); }

signals:
    void finished();

private:
    void start(DiskLane* lane);

    QByteArray m_directory;
    bool m_subdirectories;
    std::optional<QString> m_filePattern;
    bool m_done = false;
    FolderReading m_reading;
    std::weak_ptr<FolderRead> m_self;

    friend std::shared_ptr<FolderRead> startFolderRead(DiskLane* lane, const QByteArray& directory,
        bool subdirectories, const std::optional<QString>& pattern);
};

// Makes a reading and posts it to lane.
std::shared_ptr<FolderRead> startFolderRead(DiskLane* lane, const QByteArray& directory, bool subdirectories,
    const std::optional<QString>& filePattern);
