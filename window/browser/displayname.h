#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File names are bytes, exactly as the file system holds them; text is made
// from them only to show them. Valid UTF-8 shows as itself, and every byte
// that is not part of valid UTF-8 shows as its Latin-1 character, so that
// "Pok\xe9mon.spc" reads "Pokémon.spc". Two names can look alike this way;
// the lists keep the bytes with each row, so they are still two rows, each
// for its own file.

// The length of the well-formed UTF-8 sequence that starts at bytes[at]: 1
// to 4, or 0 where none starts there (a stray continuation byte, an overlong
// form, an encoded surrogate, a code point above U+10FFFF, a cut-off sequence).
qsizetype utf8SequenceLength(QByteArrayView bytes, qsizetype at);

// The text shown for a file or directory name.
QString displayName(QByteArrayView name);

// The key the lists sort on: the shown text (of name, shown as displayText),
// case-folded, in UTF-8, so that keys compare as bytes in the order of their
// code points. Names with equal keys are ordered by their bytes, so that the
// order is total.
QByteArray sortKey(QByteArrayView name, const QString& displayText);
