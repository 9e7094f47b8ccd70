#pragma once

#include <QString>
#include <functional>

class QWidget;

// The About message: the home page address followed by "  for new versions".
// The box shows this text with the address as a link (aboutRichText).
QString homePage();
QString aboutText();
QString aboutRichText();
QString aboutTitle();

// Shows the modal About box (OK only, no icon) and waits until it is closed.
void showAboutBox(QWidget* parent);

// Test seam: replaces the box with a function that gets (parent, title, text).
using AboutPresenter = std::function<void(QWidget*, const QString&, const QString&)>;
void setAboutPresenter(AboutPresenter presenter);
