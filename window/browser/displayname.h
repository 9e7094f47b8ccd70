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

// The text of a file or directory name.
QString displayName(QByteArrayView name);

// text with every control character as a visible symbol, so that no
// character of a name hides and every row is one line: the C0 controls and
// DEL as their control pictures (a carriage return reads "␍", U+240D, a
// newline "␊", U+240A), and the line and paragraph separators as the symbol
// for newline "␤", U+2424. The C1 controls, which the fonts have no letter
// for, show as the font's box for a missing letter, as they always did.
QString withVisibleControls(QString text);
// What the lists show for a name: its text, with its control characters
// visible.
QString shownName(QByteArrayView name);

// The key the lists sort on: the shown text (of name, shown as displayText
// by shownName), case-folded, in UTF-8, so that keys compare as bytes in the
// order of their code points. Names with equal keys are ordered by their
// bytes, so that the order is total.
QByteArray sortKey(QByteArrayView name, const QString& displayText);
