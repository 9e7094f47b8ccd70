#pragma once

#include <QWidget>

// A small vertical pair of arrows over an integer range, in the manner of a
// vertical scroll bar: the top arrow moves the value towards minimum(), the
// bottom one towards maximum(), by 1 per click. setValue() refuses a value
// outside the range (the value stays, nothing is emitted) instead of
// clamping it. valueChanged is emitted whenever the value really changes,
// by the user or by the program.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QWidget* parent = nullptr);

    int minimum() const;
    int maximum() const;
    void setRange(int minimum, int maximum);
    int value() const;
    // Returns false (and changes nothing) for a value outside the range.
    bool setValue(int value);

    QSize sizeHint() const override;

signals:
    void valueChanged(int value);
};
