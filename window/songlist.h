#pragma once

#include <QString>
#include <optional>

// Reads at most the first 1 MiB of the song list file and decodes it as code
// page 437 the way the OEM font shows it (control bytes as their glyphs, NUL
// as a blank). Line breaks are kept; a line longer than 1024 characters goes
// on in the next one, so that no single line makes the panel slow to paint.
// nullopt when the file is missing, not a regular file, or cannot be read.
std::optional<QString> loadSongList(const QString& fileName);
