#pragma once

#include <QEvent>
#include <QObject>

// Notes that a watched widget got a paint event: the benchmarks time up to
// the moment the result is on the screen, not only until it is computed.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};
