#include "filenamematch.h"

namespace {
bool sameLetter(QChar a, QChar b)
{
    if (a == b)
        return true;
    const char16_t x = a.unicode();
    const char16_t y = b.unicode();
    if (x < 0x80 && y < 0x80)
        return (x | 0x20) == (y | 0x20) && (x | 0x20) >= u'a' && (x | 0x20) <= u'z';
    return a.toCaseFolded() == b.toCaseFolded();
}
} // namespace

// Greedy match that, on a mismatch, lets the last '*' take one more character
// and tries again from there: at most length(name) * length(pattern) steps.
bool matchesFilePattern(QStringView name, QStringView pattern)
{
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype star = -1; // position of the last '*' seen in the pattern
    qsizetype resume = 0; // where in the name the text after that '*' starts
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || sameLetter(pattern[p], name[n]))) {
            ++n;
            ++p;
        } else if (star >= 0) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up: what is left of the pattern may only be '*', which
    // takes an empty run, and '?', which at the end of the name takes nothing.
    while (p < pattern.size() && (pattern[p] == u'*' || pattern[p] == u'?'))
        ++p;
    return p == pattern.size();
}
