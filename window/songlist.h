#pragma once

#include <QString>
#include <optional>

// Reads the song list file whole and decodes it as code page 437, line
// breaks kept. Empty when the file is missing or cannot be read.
std::optional<QString> LoadSongList(const QString& fileName);
