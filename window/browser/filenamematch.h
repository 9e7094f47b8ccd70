#pragma once

#include <QByteArrayView>
#include <QStringView>

// Matches a file name against a pattern of the file list: '*' stands for any
// run of characters, '?' for exactly one character or, at the end of the
// name, for none; letters match without regard to case. "*.SP?" thus takes
// "a.spc", "a.SP" and "a.Sp2" but not "a.spcx" or "a.txt".
bool matchesFilePattern(QStringView name, QStringView pattern);

// The same rule on a name as the file system holds it. A character is what
// the name shows as (see displayName): a well-formed UTF-8 sequence, or any
// other single byte. A pattern of ASCII only, as the filter is, is matched on
// the bytes with ASCII letters ignoring case, so that no name has to be
// decoded to be left out; any other pattern is matched on the shown text.
bool matchesFilePattern(QByteArrayView name, QStringView pattern);
