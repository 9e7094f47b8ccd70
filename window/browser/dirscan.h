#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include "namelist.h"

#include <optional>
#include <vector>

#include <time.h>

// Directory reading for the directory and the file list. Both read the
// system's entries (getdents64) and their types, asking stat only where the
// type is unknown or the entry is a symbolic link: a QFileInfo per entry is
// far too slow for a folder of 100,000 files. Hidden (dot) entries are left
// out. Names and paths are the file system's bytes; std::nullopt means the
// directory cannot be listed (vanished, not a directory, unreadable). The readings, mayHaveChangedSince
// and entryKind can wait on a disk without end: the lists make them on
// their lanes (disk/disklane.h), never on the window's thread.

// One pass over a folder that yields what both lists show: its subfolders
// (links to folders among them) and its regular files (and links to them)
// whose names match a pattern. Nothing else is kept.
struct FolderReading {
    QByteArray directory;
    bool listed = false; // false: the folder cannot be listed
    NameList subdirectories; // sorted
    std::optional<QString> filePattern; // the pattern files were gathered for, if they were
    NameList files; // sorted
    timespec modified {}; // the folder's modification time, taken before the pass
    timespec readAt {}; // the real time then
};
FolderReading readFolder(
    const QByteArray& directory, bool subdirectories, const std::optional<QString>& filePattern);

std::optional<NameList> listSubdirectories(const QByteArray& directory);
// Regular files, and links to them, whose names match pattern (matchesFilePattern).
std::optional<NameList> listMatchingFiles(const QByteArray& directory, QStringView pattern);

// Whether the folder may have changed since reading was taken: its
// modification time moved, or the reading came so close after a change that
// the time could not tell.
bool mayHaveChangedSince(const FolderReading& reading);

enum class EntryKind { Directory, RegularFile, Other, Missing };
// What directory/name is now, links followed.
EntryKind entryKind(const QByteArray& directory, const QByteArray& name);

// The absolute, clean form of path, relative paths taken from the process's
// working directory: "/" for the root, no separator at the end otherwise,
// "." and ".." resolved by name (as the lists show the path, not through
// links).
QByteArray cleanAbsolutePath(const QByteArray& path);
// The parent of a clean absolute path; the root is its own parent.
QByteArray parentPath(const QByteArray& path);
// directory and name with exactly one separator between them.
QByteArray childPath(const QByteArray& directory, const QByteArray& name);
// The process's working directory, exactly as the system reports it.
QByteArray workingDirectory();
