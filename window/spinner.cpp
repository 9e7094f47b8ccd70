/*
 * Builds the spinner as a plain child widget whose preferred size is 17 by 25 logical pixels.
 */
#include "spinner.h"

Spinner::Spinner(QWidget* parent) : QWidget(parent) {}
int Spinner::minimum() const { return 0; }
int Spinner::maximum() const { return 0; }
void Spinner::setRange(int, int) {}
int Spinner::value() const { return 0; }
bool Spinner::setValue(int) { return false; }
QSize Spinner::sizeHint() const { return {17, 25}; }
