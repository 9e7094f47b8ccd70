/*
 * Watches the button's own events and turns an unmodified Return or Enter press into click().
 */
#include "returnpress.h"

#include <QAbstractButton>
#include <QKeyEvent>

ReturnPress::ReturnPress(QAbstractButton* button)
    : QObject(button)
    , m_button(button)
{
    button->installEventFilter(this);
}

bool ReturnPress::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_button || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Enter carries KeypadModifier, so that bit is masked out; Shift or Ctrl still
    // disqualifies the key.
    const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!enter || !m_button->isEnabled())
        return false;
    if (!key->isAutoRepeat())
        m_button->click();
    // Repeats are consumed too, without a click.
    return true;
}
