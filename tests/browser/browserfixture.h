#pragma once

// Small helpers for the browser tests: entries in a temporary tree.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

#include "../support/doubleclick.h"
#include "../support/unprivileged.h"

#include <cstdio>

#include <ftw.h>
#include <unistd.h>

// A path as the lists take it: the file system's bytes.
inline QByteArray bytes(const QString& path)
{
    return QFile::encodeName(path);
}

// Removes a tree by its bytes (QTemporaryDir goes by text, and so misses
// names that are not UTF-8).
inline void removeTree(const QByteArray& root)
{
    nftw(
        root.constData(),
        [](const char* path, const struct stat*, int, FTW*) { return remove(path) == 0 ? 0 : -1; }, 16,
        FTW_DEPTH | FTW_PHYS);
}

inline bool makeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

inline bool makeDir(const QString& path)
{
    return QDir().mkpath(path);
}

inline bool makeLink(const QString& target, const QString& link)
{
    return symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}
