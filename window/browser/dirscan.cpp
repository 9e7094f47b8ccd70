#include "dirscan.h"

#include "filenamematch.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
enum class EntryKind { Directory, RegularFile, Other };

EntryKind kindOf(DIR* dir, const dirent* entry)
{
    switch (entry->d_type) {
    case DT_DIR:
        return EntryKind::Directory;
    case DT_REG:
        return EntryKind::RegularFile;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat st { };
        if (fstatat(dirfd(dir), entry->d_name, &st, 0) != 0)
            return EntryKind::Other; // a dangling link
        if (S_ISDIR(st.st_mode))
            return EntryKind::Directory;
        if (S_ISREG(st.st_mode))
            return EntryKind::RegularFile;
        return EntryKind::Other;
    }
    default:
        return EntryKind::Other;
    }
}

// Calls take(dir, entry) for every entry that is not hidden; false when the
// directory cannot be opened or reading it fails part way.
template <typename Take> bool readEntries(const QString& directory, Take take)
{
    if (directory.isEmpty())
        return false;
    DIR* dir = opendir(QFile::encodeName(directory).constData());
    if (!dir)
        return false;
    bool ok = true;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            ok = errno == 0;
            break;
        }
        if (entry->d_name[0] != '.')
            take(dir, entry);
    }
    closedir(dir);
    return ok;
}
} // namespace

std::optional<QStringList> listSubdirectories(const QString& directory)
{
    QStringList names;
    const bool ok = readEntries(directory, [&](DIR* dir, const dirent* entry) {
        if (kindOf(dir, entry) == EntryKind::Directory)
            names.append(QFile::decodeName(entry->d_name));
    });
    if (!ok)
        return std::nullopt;
    sortNamesCaseInsensitive(names);
    return names;
}

std::optional<QStringList> listMatchingFiles(const QString& directory, QStringView pattern)
{
    QStringList names;
    const bool ok = readEntries(directory, [&](DIR* dir, const dirent* entry) {
        QString name = QFile::decodeName(entry->d_name);
        if (matchesFilePattern(name, pattern) && kindOf(dir, entry) == EntryKind::RegularFile)
            names.append(std::move(name));
    });
    if (!ok)
        return std::nullopt;
    sortNamesCaseInsensitive(names);
    return names;
}

void sortNamesCaseInsensitive(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int byLetter = a.compare(b, Qt::CaseInsensitive);
        return byLetter != 0 ? byLetter < 0 : a < b;
    });
}

QString cleanAbsolutePath(const QString& path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString childPath(const QString& directory, const QString& name)
{
    if (directory.endsWith(u'/'))
        return directory + name;
    return directory + u'/' + name;
}
