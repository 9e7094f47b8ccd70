#pragma once

// Small helpers for the browser tests: entries in a temporary tree.

#include "browser/dirlist.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QTest>

#include "../support/doubleclick.h"
#include "../support/unprivileged.h"

#include <cstdio>
#include <optional>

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

// The text of every row of a list, in order.
inline QStringList rows(const QAbstractItemView& list)
{
    QStringList texts;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        texts.append(list.model()->index(row, 0).data().toString());
    return texts;
}

// The text of the directory list's subdirectory rows, in order.
inline QStringList subdirectoryRows(const DirList& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row) {
        const QModelIndex index = list.model()->index(row, 0);
        if (index.data(DirList::PathRole).toByteArray().startsWith(list.Path() + '/'))
            texts.append(index.data().toString());
    }
    return texts;
}

// The last row that shows text, if there is one.
inline std::optional<QModelIndex> rowNamed(const QAbstractItemView& list, const QString& text)
{
    const QModelIndexList found
        = list.model()->match(list.model()->index(0, 0), Qt::DisplayRole, text, -1, Qt::MatchExactly);
    if (found.isEmpty())
        return std::nullopt;
    return found.last();
}
