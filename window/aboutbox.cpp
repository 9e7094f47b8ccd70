#include "aboutbox.h"

#include <QLabel>
#include <QMessageBox>

namespace {
AboutPresenter& customPresenter()
{
    static AboutPresenter presenter;
    return presenter;
}
} // namespace

QString homePage()
{
    return QStringLiteral(VERROWIN_HOMEPAGE);
}

QString aboutText()
{
    return homePage() + QStringLiteral("  for new versions");
}

// The same text, with the address as a link; "pre" keeps both blanks.
QString aboutRichText()
{
    const QString address = homePage().toHtmlEscaped();
    return QStringLiteral("<p style=\"white-space: pre\"><a href=\"%1\">%1</a>  for new versions</p>")
        .arg(address);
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
    QMessageBox box(QMessageBox::NoIcon, aboutTitle(), aboutRichText(), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("AboutBox"));
    box.setTextFormat(Qt::RichText);
    // The address opens in the browser, by mouse or by Tab and Return.
    box.setTextInteractionFlags(Qt::TextBrowserInteraction);
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setOpenExternalLinks(true);
    box.exec();
}
