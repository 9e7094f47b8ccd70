#include "songlist.h"

std::optional<QString> LoadSongList(const QString&) { return std::nullopt; }
