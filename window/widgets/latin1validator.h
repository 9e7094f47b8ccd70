#pragma once

#include <QValidator>

// The title box holds what Save can write: each character outside Latin-1
// (a pair of surrogates is one character) turns into '?' as it is typed or
// pasted, the cursor staying after what was entered (latin1Only, the rule
// Save writes by).
class Latin1Validator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
};
