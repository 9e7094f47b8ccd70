#include "filenamematch.h"

bool MatchesFilePattern(QStringView, QStringView) { return false; } // TODO
