#pragma once

// The title's text rules: what the title box shows and what Save writes. A
// title is single bytes on disk, shown as Latin-1.

#include <QString>
#include <string>

// The text with each character outside Latin-1 (a pair of surrogates is one
// character) as '?': what Save would write for it. A cursor, a position in
// text, is moved to the same place in the result.
QString latin1Only(const QString& text, int* cursor = nullptr);

// The first 20 characters of a title as the bytes Save writes, each outside
// Latin-1 as '?'.
std::string titleBytes(const QString& title);

// The title as read, up to its first NUL and without the blanks that pad it:
// Save blanks the whole field before it writes, so the same bytes go back,
// and text typed at the end follows the title itself, not invisible blanks.
QString titleText(const std::string& title);
