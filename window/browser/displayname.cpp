#include "displayname.h"

namespace {
bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

bool isAscii(QByteArrayView bytes)
{
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    }
    return true;
}

// ASCII without control characters: shown byte for byte.
bool isPrintableAscii(QByteArrayView bytes)
{
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) < 0x20 || static_cast<unsigned char>(byte) >= 0x7F)
            return false;
    }
    return true;
}

char16_t visibleForm(char16_t c)
{
    if (c < 0x20)
        return char16_t(0x2400 + c); // the control pictures: U+2400 NUL to U+241F US
    if (c == 0x7F)
        return u'\u2421';
    if (c == 0x2028 || c == 0x2029)
        return u'\u2424'; // a line break to the text layout
    return c;
}
} // namespace

qsizetype utf8SequenceLength(QByteArrayView bytes, qsizetype at)
{
    const qsizetype left = bytes.size() - at;
    if (left <= 0)
        return 0;
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80)
        return 1;
    // The second byte's range depends on the lead: it is what rules out the
    // overlong forms (E0 80..9F, F0 80..8F), the surrogates (ED A0..BF) and
    // whatever lies beyond U+10FFFF (F4 90..BF, F5..FF).
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0; // 80..BF continue a sequence, C0, C1 and F5..FF start none
    }
    if (left < length)
        return 0;
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    if (second < low || second > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (!isContinuation(bytes[at + i]))
            return 0;
    }
    return length;
}

QString displayName(QByteArrayView name)
{
    if (isAscii(name))
        return QString::fromLatin1(name);
    QString text;
    text.reserve(name.size());
    for (qsizetype at = 0; at < name.size();) {
        const qsizetype length = utf8SequenceLength(name, at);
        if (length == 0) {
            text.append(
                QChar(char16_t(static_cast<unsigned char>(name[at])))); // Latin-1: the byte is the code point
            ++at;
            continue;
        }
        const auto lead = static_cast<unsigned char>(name[at]);
        char32_t codePoint = length == 1 ? lead
            : length == 2                ? lead & 0x1F
            : length == 3                ? lead & 0x0F
                                         : lead & 0x07;
        for (qsizetype i = 1; i < length; ++i)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(name[at + i]) & 0x3F);
        text.append(QStringView(QChar::fromUcs4(codePoint)));
        at += length;
    }
    return text;
}

QString withVisibleControls(QString text)
{
    for (QChar& c : text)
        c = QChar(visibleForm(c.unicode()));
    return text;
}

QString shownName(QByteArrayView name)
{
    if (isPrintableAscii(name))
        return QString::fromLatin1(name);
    return withVisibleControls(displayName(name));
}

QByteArray sortKey(QByteArrayView name, const QString& displayText)
{
    if (isPrintableAscii(name))
        return name.toByteArray().toLower(); // ASCII folds to lower case, and is its own UTF-8
    return displayText.toCaseFolded().toUtf8();
}
