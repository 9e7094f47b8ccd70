#include "latin1validator.h"

QValidator::State Latin1Validator::validate(QString& input, int& pos) const
{
    QString latin1;
    latin1.reserve(input.size());
    int cursor = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (pos >= i)
            cursor = static_cast<int>(latin1.size());
        const QChar c = input.at(i);
        if (c.unicode() <= 0xFF) {
            latin1.append(c);
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < input.size() && input.at(i + 1).isLowSurrogate())
            ++i;
        latin1.append(u'?');
    }
    if (pos >= input.size())
        cursor = static_cast<int>(latin1.size());
    if (latin1 != input) {
        input = latin1;
        pos = cursor;
    }
    return Acceptable;
}
