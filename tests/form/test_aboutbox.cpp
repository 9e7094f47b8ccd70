// The About box, reached by a click on the logo.

#include "aboutbox.h"
#include "formfixture.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

class TestAboutBox : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void logoShowsTheAboutBox();
    void aboutBoxHasOkOnlyAndNoIcon();
    void logoShowsThatItCanBeClicked();
    void windowLeavesTheApplicationFont();

private:
    std::unique_ptr<StartDirectory> m_dir;
};

void TestAboutBox::init()
{
    m_dir = std::make_unique<StartDirectory>();
    QVERIFY(m_dir->isValid());
}

void TestAboutBox::cleanup()
{
    setAboutPresenter({});
    m_dir.reset();
}

void TestAboutBox::logoShowsTheAboutBox()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QStringList shown;
    setAboutPresenter([&](QWidget* parent, const QString& title, const QString& text) {
        QCOMPARE(parent, &form);
        shown << title + QLatin1Char('|') + text;
    });

    // Corners of the logo area (2280, 3000, 1575 x 975 twips) and its middle.
    for (const QPoint p : { QPoint(153, 201), QPoint(256, 264), QPoint(204, 232) })
        clickAt(form, p);
    QCOMPARE(shown.size(), 3);
    QVERIFY(shown.first().startsWith(QStringLiteral("About Verrowin v1.2|")));
    QVERIFY(shown.first().endsWith(QStringLiteral("  for new versions")));

    // The artwork around it.
    for (const QPoint p : { QPoint(150, 230), QPoint(204, 198), QPoint(259, 230), QPoint(330, 260) })
        clickAt(form, p);
    QCOMPARE(shown.size(), 3);
}

void TestAboutBox::aboutBoxHasOkOnlyAndNoIcon()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = true;
        QCOMPARE(box->windowTitle(), QStringLiteral("About Verrowin v1.2"));
        // The text shown is the given one; the address in it is a link to the browser.
        QTextDocument shownText;
        shownText.setHtml(box->text());
        QCOMPARE(shownText.toPlainText(), aboutText());
        QVERIFY(box->text().contains(QStringLiteral("<a href=\"%1\">").arg(homePage())));
        QCOMPARE(box->textFormat(), Qt::RichText);
        QVERIFY(box->textInteractionFlags() & Qt::LinksAccessibleByMouse);
        QVERIFY(box->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label && label->openExternalLinks());
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    clickAt(form, QPoint(204, 232));
    QVERIFY(seen);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestAboutBox::logoShowsThatItCanBeClicked()
{
    Form1 form;
    auto* logo = control<QWidget>(form, "Image1");
    QCOMPARE(logo->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(logo->toolTip(), QStringLiteral("About Verrowin"));
}

// The About box and the tooltips are in the application's font: building the
// window, which borrows it for a while, leaves it as it was.
void TestAboutBox::windowLeavesTheApplicationFont()
{
    const QFont before = QApplication::font();
    const QFont tips = QApplication::font("QTipLabel");
    Form1 form;
    QCOMPARE(QApplication::font(), before);
    QCOMPARE(QApplication::font("QTipLabel"), tips);
    QVERIFY(form.font() != before);
}

QTEST_MAIN(TestAboutBox)
#include "test_aboutbox.moc"
