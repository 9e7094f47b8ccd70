#include "spinner.h"

#include "twips.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWheelEvent>
#include <algorithm>

namespace {

// Holding an arrow down repeats it as a scroll bar does: a pause, then a quick steady pace.
constexpr int RepeatDelayMs = 300;
constexpr int RepeatIntervalMs = 50;

// One notch of a common mouse wheel, in eighths of a degree.
constexpr int WheelNotch = 120;

// Tells assistive technologies of a new value, as Qt's own range controls
// do: a screen reader speaks it on the control that changed, whoever
// changed it.
void announceValue(Spinner* spinner)
{
#if QT_CONFIG(accessibility)
    QAccessibleValueChangeEvent event(spinner, spinner->count());
    QAccessible::updateAccessibility(&event);
#else
    Q_UNUSED(spinner);
#endif
}

} // namespace

Spinner::Spinner(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int Spinner::minimum() const
{
    return m_minimum;
}

int Spinner::maximum() const
{
    return m_maximum;
}

int Spinner::value() const
{
    return m_value;
}

int Spinner::count() const
{
    return -m_value;
}

// A maximum below the minimum is taken as the minimum, leaving one value, as
// QAbstractSlider does. A value that falls outside the new range is moved to
// its nearer end, and valueChanged is emitted for it.
void Spinner::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    update();
    const int clamped = std::clamp(m_value, m_minimum, m_maximum);
    if (clamped != m_value) {
        m_value = clamped;
        announceValue(this);
        emit valueChanged(m_value);
    }
}

bool Spinner::setValue(int value)
{
    if (value < m_minimum || value > m_maximum)
        return false;
    if (value != m_value) {
        m_value = value;
        update();
        announceValue(this);
        emit valueChanged(m_value);
    }
    return true;
}

QSize Spinner::sizeHint() const
{
    return { twips::toPixels(255), twips::toPixels(375) };
}

// The two halves are drawn the same size; on an odd height the middle row
// lies between them and counts as the lower arrow's.
QRect Spinner::arrowRect(Arrow arrow) const
{
    const int half = height() / 2;
    switch (arrow) {
    case Arrow::Up:
        return { 0, 0, width(), half };
    case Arrow::Down:
        return { 0, height() - half, width(), half };
    case Arrow::None:
        break;
    }
    return {};
}

Spinner::Arrow Spinner::arrowAt(QPoint position) const
{
    if (!rect().contains(position))
        return Arrow::None;
    return position.y() < height() / 2 ? Arrow::Up : Arrow::Down;
}

bool Spinner::canStep(Arrow arrow) const
{
    switch (arrow) {
    case Arrow::Up:
        return m_value > m_minimum;
    case Arrow::Down:
        return m_value < m_maximum;
    case Arrow::None:
        break;
    }
    return false;
}

bool Spinner::step(Arrow arrow)
{
    if (!canStep(arrow))
        return false;
    return setValue(arrow == Arrow::Up ? m_value - 1 : m_value + 1);
}

void Spinner::release()
{
    m_repeat.stop();
    m_pressedUnderMouse = false;
    if (m_pressed != Arrow::None) {
        m_pressed = Arrow::None;
        update();
    }
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyle* const style = this->style();
    for (const Arrow arrow : { Arrow::Up, Arrow::Down }) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = arrowRect(arrow);
        if (!canStep(arrow)) {
            option.state &= ~QStyle::State_Enabled;
            option.palette.setCurrentColorGroup(QPalette::Disabled);
        }
        const bool sunken = arrow == m_pressed && m_pressedUnderMouse && canStep(arrow);
        option.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
        style->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);

        option.rect.adjust(3, 2, -3, -2);
        if (sunken)
            option.rect.translate(0, 1);
        style->drawPrimitive(arrow == Arrow::Up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
            &option, &painter, this);
    }
}

void Spinner::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_pressed != Arrow::None) {
        event->ignore();
        return;
    }
    const Arrow arrow = arrowAt(event->position().toPoint());
    if (!canStep(arrow))
        return;
    m_pressed = arrow;
    m_pressedUnderMouse = true;
    m_repeat.start(RepeatDelayMs, this);
    step(arrow);
}

void Spinner::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed == Arrow::None)
        return;
    const bool under = arrowAt(event->position().toPoint()) == m_pressed;
    if (under != m_pressedUnderMouse) {
        m_pressedUnderMouse = under;
        update();
    }
}

void Spinner::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        release();
}

void Spinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_repeat.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // Hidden while held, the widget gets no release.
    if (!isVisible()) {
        release();
        return;
    }
    m_repeat.start(RepeatIntervalMs, this);
    if (m_pressedUnderMouse)
        step(m_pressed);
}

void Spinner::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        step(Arrow::Up);
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        step(Arrow::Down);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void Spinner::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    if ((delta > 0) != (m_wheelDelta > 0))
        m_wheelDelta = 0;
    m_wheelDelta += delta;
    for (; m_wheelDelta >= WheelNotch; m_wheelDelta -= WheelNotch)
        step(Arrow::Up);
    for (; m_wheelDelta <= -WheelNotch; m_wheelDelta += WheelNotch)
        step(Arrow::Down);
}

void Spinner::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        release();
    QWidget::changeEvent(event);
}
