#include "aboutbox.h"

#include <QMessageBox>

namespace {
AboutPresenter& Presenter()
{
    static AboutPresenter presenter;
    return presenter;
}
} // namespace

QString AboutText()
{
    return QStringLiteral(VERROWIN_HOMEPAGE "  for new versions");
}

QString AboutTitle()
{
    return QStringLiteral("About Verrowin v1.2");
}

void SetAboutPresenter(AboutPresenter presenter)
{
    Presenter() = std::move(presenter);
}

void ShowAboutBox(QWidget* parent)
{
    if (Presenter()) {
        Presenter()(parent, AboutTitle(), AboutText());
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, AboutTitle(), AboutText(), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("AboutBox"));
    box.exec();
}
