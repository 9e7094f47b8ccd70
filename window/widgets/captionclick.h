#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QLabel;

// A click on the label beside a check box is a click on the box: the left
// button released inside the label clicks the box while it is enabled. The
// behaviour lives as long as the label.
class CaptionClick : public QObject {
public:
    CaptionClick(QLabel* caption, QAbstractButton* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_caption;
    QPointer<QAbstractButton> m_box;
};
