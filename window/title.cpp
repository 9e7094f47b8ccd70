/*
 * Converts titles between the text shown and the single bytes stored, with latin1Only as the one
 * rule for replacing characters.
 */
#include "title.h"

#include "tag.h"

QString latin1Only(const QString& text, int* cursor)
{
    QString latin1;
    latin1.reserve(text.size());
    int moved = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The result's length before a character is where a cursor in front of it lands: in "a", a
        // surrogate pair, "b", a cursor at 3 moves to 2.
        if (cursor && *cursor >= i)
            moved = static_cast<int>(latin1.size());
        const QChar c = text.at(i);
        if (c.unicode() <= 0xFF) {
            latin1.append(c);
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        latin1.append(u'?');
    }
    if (cursor) {
        if (*cursor >= text.size())
            moved = static_cast<int>(latin1.size());
        *cursor = moved;
    }
    return latin1;
}

std::string titleBytes(const QString& title)
{
    // Cut after the replacement, so that a surrogate pair counts as one character of the field.
    return latin1Only(title).left(static_cast<qsizetype>(tagfield::TitleSize)).toLatin1().toStdString();
}

QString titleText(const std::string& title)
{
    const auto end = title.find('\0');
    QString text = QString::fromLatin1(
        title.data(), static_cast<qsizetype>(end == std::string::npos ? title.size() : end));
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}
