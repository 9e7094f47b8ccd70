#include "filenamematch.h"

#include "displayname.h"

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

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// An ASCII pattern character against the name's byte.
bool sameAsciiLetter(char16_t patternChar, char nameByte)
{
    const auto b = static_cast<unsigned char>(nameByte);
    if (b == patternChar)
        return true;
    const unsigned lower = b | 0x20u;
    return b < 0x80 && lower == (patternChar | 0x20u) && lower >= 'a' && lower <= 'z';
}

// The bytes of the character that starts at name[at].
qsizetype characterLength(QByteArrayView name, qsizetype at)
{
    const qsizetype length = utf8SequenceLength(name, at);
    return length > 0 ? length : 1;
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

// A quick test that leaves most names out before the walk: the pattern's
// last letter that is no '?' must stand among the name's last bytes, as only
// the '?' after it (at most four bytes each) can follow it.
bool lastLetterFits(QByteArrayView name, QStringView pattern)
{
    qsizetype last = pattern.size() - 1;
    while (last >= 0 && pattern[last] == u'?')
        --last;
    if (last < 0 || pattern[last] == u'*')
        return true;
    const char16_t letter = pattern[last].unicode();
    const qsizetype reach = 1 + 4 * (pattern.size() - 1 - last);
    for (qsizetype at = name.size() - 1; at >= 0 && at >= name.size() - reach; --at) {
        if (sameAsciiLetter(letter, name[at]))
            return true;
    }
    return false;
}

// A pattern of a '*' and then a tail without one ("*.SP?") against a name of
// ASCII bytes, where each character is a byte: the name must end in the
// tail, less any of the '?' at its end (at the end of the name they take
// nothing), as the walk finds it.
bool matchesStarAndTail(QByteArrayView name, QStringView tail)
{
    qsizetype core = tail.size();
    while (core > 0 && tail[core - 1] == u'?')
        --core;
    for (qsizetype optional = 0; optional <= tail.size() - core; ++optional) {
        const qsizetype from = name.size() - optional - core;
        if (from < 0)
            break;
        qsizetype i = 0;
        while (i < core && (tail[i] == u'?' || sameAsciiLetter(tail[i].unicode(), name[from + i])))
            ++i;
        if (i == core)
            return true;
    }
    return false;
}

bool isAsciiBytes(QByteArrayView name)
{
    for (const char byte : name) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    }
    return true;
}

// The same walk over bytes; '?' and a '*' that takes one more step a whole
// character, so that a run never starts inside a character.
bool matchesFilePattern(QByteArrayView name, QStringView pattern)
{
    if (!isAscii(pattern))
        return matchesFilePattern(QStringView(displayName(name)), pattern);
    if (!lastLetterFits(name, pattern))
        return false;
    if (pattern.size() > 1 && pattern[0] == u'*' && !pattern.sliced(1).contains(u'*') && isAsciiBytes(name))
        return matchesStarAndTail(name, pattern.sliced(1));
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype star = -1;
    qsizetype resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == u'?') {
            n += characterLength(name, n);
            ++p;
        } else if (p < pattern.size() && sameAsciiLetter(pattern[p].unicode(), name[n])) {
            ++n;
            ++p;
        } else if (star >= 0) {
            p = star + 1;
            resume += characterLength(name, resume);
            n = resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && (pattern[p] == u'*' || pattern[p] == u'?'))
        ++p;
    return p == pattern.size();
}
