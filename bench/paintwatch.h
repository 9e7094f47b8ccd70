#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>

// Notes that a watched window was mapped (exposed by the window system) and
// then painted: the benchmarks time up to the moment the result is on the
// screen, not only until it is computed.
class PaintWatch : public QObject {
public:
    // Watches window, which must have been created (winId()) or shown.
    void watch(QWidget* window)
    {
        window->installEventFilter(this);
        m_surface = window->windowHandle();
        if (m_surface)
            m_surface->installEventFilter(this);
    }
    bool exposed() const { return m_surface ? m_surface->isExposed() : m_exposed; }

    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose)
            m_exposed = true;
        else if (event->type() == QEvent::Paint && watched->isWidgetType() && exposed())
            painted = true;
        return false;
    }

private:
    QWindow* m_surface = nullptr;
    bool m_exposed = false;
};
