#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

#include <time.h>

// Directory reading shared by the directory and the file list. Both read with
// readdir and its entry types, asking stat only where the type is unknown or
// the entry is a symbolic link: a QFileInfo per entry is far too slow for a
// folder of 100,000 files. Hidden (dot) entries are left out. Names and paths
// are the file system's bytes; std::nullopt means the directory cannot be
// listed (vanished, not a directory, unreadable).

// One listed name: its bytes, the text shown for it and the key it sorts on.
struct ListedName {
    QByteArray name;
    QString text;
    QByteArray key;
};
ListedName listedName(const QByteArray& name);
// Case-insensitive order of the shown text, the bytes breaking ties.
bool listedBefore(const ListedName& a, const ListedName& b);
void sortListedNames(std::vector<ListedName>& names);

// Every entry of one readdir pass, kept so that the directory list's pass can
// also serve the file list (see SharedDirectoryRead).
struct DirectoryEntries {
    struct Entry {
        qsizetype offset; // into names, where the entry's name starts; NUL-terminated there
        int length;
        unsigned char type; // d_type
    };
    QByteArray directory;
    QByteArray names;
    std::vector<Entry> entries;
    timespec modified {}; // the directory's modification time, taken before the pass
    timespec readAt {}; // the real time then
};
std::optional<DirectoryEntries> readDirectory(const QByteArray& directory);

std::optional<std::vector<ListedName>> listSubdirectories(const QByteArray& directory);
std::vector<ListedName> subdirectoriesIn(const DirectoryEntries& read);
// Regular files, and links to them, whose names match pattern (matchesFilePattern).
std::optional<std::vector<ListedName>> listMatchingFiles(const QByteArray& directory, QStringView pattern);
std::vector<ListedName> matchingFilesIn(const DirectoryEntries& read, QStringView pattern);

enum class EntryKind { Directory, RegularFile, Other, Missing };
// What directory/name is now, links followed.
EntryKind entryKind(const QByteArray& directory, const QByteArray& name);

// While one lives, the directory list's pass over a directory stands for
// the file list's pass over the same directory: it lives only while the
// directory list's change is delivered, so nothing is kept from one event to
// the next.
class SharedDirectoryRead {
public:
    explicit SharedDirectoryRead(const DirectoryEntries& read);
    ~SharedDirectoryRead();
    SharedDirectoryRead(const SharedDirectoryRead&) = delete;
    SharedDirectoryRead& operator=(const SharedDirectoryRead&) = delete;

    // The pass over directory being delivered, or nullptr.
    static const DirectoryEntries* find(const QByteArray& directory);

private:
    const DirectoryEntries& m_read;
    const SharedDirectoryRead* m_outer;
};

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
