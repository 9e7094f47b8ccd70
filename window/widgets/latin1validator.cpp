/*
 * Rewrites the input through latin1Only, so that any text is acceptable in its replaced form.
 */
#include "latin1validator.h"

#include "title.h"

QValidator::State Latin1Validator::validate(QString& input, int& pos) const
{
    int cursor = pos;
    const QString latin1 = latin1Only(input, &cursor);
    if (latin1 != input) {
        input = latin1;
        pos = cursor;
    }
    return Acceptable;
}
