#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Directory reading shared by the directory and the file list. Both read with
// readdir and its entry types, asking stat only where the type is unknown or
// the entry is a symbolic link: a QFileInfo per entry is far too slow for a
// folder of 100,000 files. Hidden (dot) entries are left out. std::nullopt
// means the directory cannot be listed (vanished, not a directory, unreadable).

std::optional<QStringList> listSubdirectories(const QString& directory);
// Regular files, and links to them, whose names match pattern (matchesFilePattern).
std::optional<QStringList> listMatchingFiles(const QString& directory, QStringView pattern);

// Sorts without regard to case; names that differ only in case keep a fixed order.
void sortNamesCaseInsensitive(QStringList& names);

// The absolute, clean form of path, relative paths taken from the current
// directory: "/" for the root, no separator at the end otherwise.
QString cleanAbsolutePath(const QString& path);
// directory and name with exactly one separator between them.
QString childPath(const QString& directory, const QString& name);
