#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

// A bright ring over the outer edge of the control that has the keyboard
// focus, so that the focus shows on any ground (the styles' own focus signs
// are thin and faint on dark artwork). It lies on top of its parent's
// controls, takes no clicks and covers only the ring: the control under it
// keeps showing and working.
class FocusFrame : public QWidget {
    Q_OBJECT
public:
    explicit FocusFrame(QWidget* parent);

    // The control to ring, anywhere below this frame's parent; nullptr (or a
    // control outside the parent) hides the ring.
    void follow(QWidget* control);
    QWidget* followed() const { return m_control; }

    static constexpr int Thickness = 2;
    static QColor colour() { return QColor(0xFF, 0xC0, 0x00); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_control;
};
