#pragma once

#include <QStringView>

// Matches a file name against a pattern of the file list: '*' stands for any
// run of characters, '?' for exactly one character or, at the end of the
// name, for none; letters match without regard to case. "*.SP?" thus takes
// "a.spc", "a.SP" and "a.Sp2" but not "a.spcx" or "a.txt".
bool matchesFilePattern(QStringView name, QStringView pattern);
