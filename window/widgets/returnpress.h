#pragma once

#include <QObject>

class QAbstractButton;

// Return and the keypad's Enter press a button (or check box) as Space
// does: one click per press, none while the key repeats. A disabled button
// lets the key pass on. The behaviour lives as long as the button.
class ReturnPress : public QObject {
public:
    explicit ReturnPress(QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* m_button;
};
