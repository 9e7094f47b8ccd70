#include "aboutbox.h"

#include <QMessageBox>

namespace {
AboutPresenter& customPresenter()
{
    static AboutPresenter presenter;
    return presenter;
}
} // namespace

QString aboutText()
{
    return QStringLiteral(VERROWIN_HOMEPAGE "  for new versions");
}

QString aboutTitle()
{
    return QStringLiteral("About Verrowin v1.2");
}

void setAboutPresenter(AboutPresenter presenter)
{
    customPresenter() = std::move(presenter);
}

void showAboutBox(QWidget* parent)
{
    if (customPresenter()) {
        customPresenter()(parent, aboutTitle(), aboutText());
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, aboutTitle(), aboutText(), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("AboutBox"));
    box.exec();
}
