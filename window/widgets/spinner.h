#pragma once

#include <QBasicTimer>
#include <QWidget>

// A small vertical pair of arrows over an integer range, in the manner of a
// vertical scroll bar: the top arrow moves the value towards minimum(), the
// bottom one towards maximum(), by 1 per click. setValue() refuses a value
// outside the range (the value stays, nothing is emitted) instead of
// clamping it. valueChanged is emitted whenever the value really changes,
// by the user or by the program.
//
// The value is the negative of the count the arrows stand for (the
// minutes, the seconds), so that the top arrow raises the count: -60 is 60
// minutes. Assistive technologies hear the spinner as a spin button whose
// value is that count, from -maximum() to -minimum() (AccessibleSpinner).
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
    // The count shown for the value: -value().
    int count() const;

    QSize sizeHint() const override;

signals:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Arrow { None, Up, Down };

    QRect arrowRect(Arrow arrow) const;
    Arrow arrowAt(QPoint position) const;
    bool canStep(Arrow arrow) const;
    bool step(Arrow arrow);
    void release();

    int m_minimum = 0;
    int m_maximum = 0;
    int m_value = 0;
    Arrow m_pressed = Arrow::None; // held down by the mouse
    bool m_pressedUnderMouse = false;
    QBasicTimer m_repeat;
    int m_wheelDelta = 0; // eighths of a degree not yet turned into steps
};
