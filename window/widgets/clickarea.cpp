#include "clickarea.h"

#include <QKeyEvent>
#include <QMouseEvent>

ClickArea::ClickArea(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    // A click opens what it opens and leaves the focus where it was, so the
    // focus ring does not turn up on the artwork after a click.
    setFocusPolicy(Qt::TabFocus);
}

void ClickArea::click()
{
    emit clicked();
}

void ClickArea::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickArea::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click
        = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        this->click();
}

// As on a push button: Return clicks as it goes down, Space as it comes up.
void ClickArea::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!plain)
            break;
        event->accept();
        if (!event->isAutoRepeat())
            click();
        return;
    case Qt::Key_Space:
        if (!plain)
            break;
        event->accept();
        if (!event->isAutoRepeat())
            m_spacePressed = true;
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void ClickArea::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_spacePressed) {
        m_spacePressed = false;
        event->accept();
        click();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void ClickArea::focusOutEvent(QFocusEvent* event)
{
    m_spacePressed = false;
    QWidget::focusOutEvent(event);
}
