// The window as a screen reader gets it through Qt's accessibility
// interfaces: a name and a role for every control, the captions as their
// labels, the counts of the arrows, the Toggle action as a click, the logo
// reached by the keyboard, the song list only while it shows, the
// directory list's rows placed against the current folder, and the About
// box's home page as a link.

#include "aboutbox.h"
#include "browser/filelist.h"
#include "formfixture.h"
#include "widgets/focusframe.h"
#include "widgets/spinner.h"

#include "../support/accessibleof.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

// Every accessible object below iface, not looking into item views (their
// rows are checked on their own).
void collect(QAccessibleInterface* iface, QList<QAccessibleInterface*>& found)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (!child)
            continue;
        found << child;
        if (child->role() != QAccessible::List && child->role() != QAccessible::ComboBox)
            collect(child, found);
    }
}

} // namespace

class TestForm1Accessible : public QObject {
    Q_OBJECT

public slots:
    // Where the About box's link goes in this test, instead of the browser.
    void openUrl(const QUrl& url) { m_opened << url; }

private slots:
    void init();
    void cleanup();

    void everyControlHasANameAndRole_data();
    void everyControlHasANameAndRole();
    void namesAreDistinct();
    void captionsLabelTheirControls();
    void arrowsReadTheCounts();
    void toggleIsAClick_data();
    void toggleIsAClick();
    void songListIsNotShowingWhileTheSideBarIsClosed();
    void logoIsReachedAndPressedByKeyboard_data();
    void logoIsReachedAndPressedByKeyboard();
    void directoryListTellsTheCurrentFolderAndDepths();
    void aboutBoxLinkIsALink();

private:
    void start();

    std::unique_ptr<StartDirectory> m_dir;
    std::unique_ptr<Form1> m_form;
    QList<QUrl> m_opened;
};

void TestForm1Accessible::init()
{
    m_dir = std::make_unique<StartDirectory>();
    QVERIFY(m_dir->isValid());
}

void TestForm1Accessible::cleanup()
{
    setAboutPresenter({});
    m_form.reset();
    m_dir.reset();
}

void TestForm1Accessible::start()
{
    m_form = std::make_unique<Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestForm1Accessible::everyControlHasANameAndRole_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");

    QTest::newRow("window") << "Form1"
                            << "Verrowin v1.2" << QAccessible::Window;
    QTest::newRow("file list") << "file1"
                               << "Files" << QAccessible::List;
    QTest::newRow("directory list") << "Dir1"
                                    << "Folders" << QAccessible::List;
    QTest::newRow("filter box") << "Combo1"
                                << "File type" << QAccessible::ComboBox;
    QTest::newRow("drive box") << "Drive1"
                               << "Drive" << QAccessible::ComboBox;
    QTest::newRow("title box") << "Text1"
                               << "Title" << QAccessible::EditableText;
    QTest::newRow("Save") << "Command3"
                          << "Save" << QAccessible::Button;
    QTest::newRow("side bar box") << "Check4"
                                  << "Side Bar" << QAccessible::CheckBox;
    QTest::newRow("minutes box") << "Text7"
                                 << "Minutes shown" << QAccessible::EditableText;
    QTest::newRow("minutes arrows") << "VScroll1"
                                    << "Minutes" << QAccessible::SpinBox;
    QTest::newRow("seconds box") << "Text8"
                                 << "Seconds shown" << QAccessible::EditableText;
    QTest::newRow("seconds arrows") << "VScroll2"
                                    << "Seconds" << QAccessible::SpinBox;
    QTest::newRow("fade box") << "Check1"
                              << "Song Fade Out" << QAccessible::CheckBox;
    QTest::newRow("logo") << "Image1"
                          << "About Verrowin" << QAccessible::Button;
    QTest::newRow("Winamp box") << "Check2"
                                << "Play in Winamp" << QAccessible::CheckBox;
    QTest::newRow("ZD-spc box") << "Check3"
                                << "Play in ZD-spc" << QAccessible::CheckBox;
    QTest::newRow("song list") << "Text2"
                               << "Song list" << QAccessible::EditableText;
}

void TestForm1Accessible::everyControlHasANameAndRole()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    start();
    QObject* object = control == u"Form1" ? m_form.get() : m_form->findChild<QObject*>(control);
    QVERIFY(object);
    QAccessibleInterface* iface = accessibleOf(object);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->role(), role);
    // A drop-down list named for what it chooses still reads its entry.
    if (auto* box = qobject_cast<QComboBox*>(object)) {
        QVERIFY(!box->currentText().isEmpty());
        QCOMPARE(iface->text(QAccessible::Value), box->currentText());
        QVERIFY(iface->textInterface());
        QCOMPARE(
            iface->textInterface()->text(0, iface->textInterface()->characterCount()), box->currentText());
    }
}

// What the eye tells apart by place, the ear tells apart by name: every
// control that takes the focus has a name, and no two share one.
void TestForm1Accessible::namesAreDistinct()
{
    start();
    QList<QAccessibleInterface*> all;
    collect(accessibleOf(m_form.get()), all);
    QStringList names;
    for (QAccessibleInterface* iface : std::as_const(all)) {
        if (iface->state().focusable && iface->role() != QAccessible::ScrollBar)
            names << iface->text(QAccessible::Name);
    }
    QCOMPARE(names.size(), 15);
    QVERIFY2(!names.contains(QString()), qPrintable(names.join(u", ")));
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
}

void TestForm1Accessible::captionsLabelTheirControls()
{
    start();
    for (auto [controlName, captionName] :
        { std::pair { "VScroll1", "Label1" }, { "VScroll2", "Label2" }, { "Check1", "Label3" },
            { "Check2", "Label5" }, { "Check3", "Label6" }, { "Check4", "Label7" } }) {
        QAccessibleInterface* control = accessibleOf(m_form->findChild<QObject*>(QLatin1String(controlName)));
        QAccessibleInterface* caption = accessibleOf(m_form->findChild<QObject*>(QLatin1String(captionName)));
        const auto labels = control->relations(QAccessible::Label);
        QVERIFY2(labels.size() == 1 && labels.first().first == caption, controlName);
        const auto labelled = caption->relations(QAccessible::Labelled);
        QVERIFY2(labelled.size() == 1 && labelled.first().first == control, captionName);
    }
}

// A file of 2:05 reads as 2 minutes of 0 to 60 and 5 seconds of 0 to 59; a
// step from the screen reader is a step of the arrow, with its handler.
void TestForm1Accessible::arrowsReadTheCounts()
{
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("song.spc")), spcBytes('1', 125, "Song")));
    start();
    QVERIFY(clickEntry(control<FileList>(*m_form, "file1"), QStringLiteral("song.spc")));
    QAccessibleValueInterface* minutes
        = accessibleOf(control<Spinner>(*m_form, "VScroll1"))->valueInterface();
    QAccessibleValueInterface* seconds
        = accessibleOf(control<Spinner>(*m_form, "VScroll2"))->valueInterface();
    QVERIFY(minutes && seconds);
    QCOMPARE(minutes->currentValue().toInt(), 2);
    QCOMPARE(std::pair(minutes->minimumValue().toInt(), minutes->maximumValue().toInt()), std::pair(0, 60));
    QCOMPARE(seconds->currentValue().toInt(), 5);
    QCOMPARE(std::pair(seconds->minimumValue().toInt(), seconds->maximumValue().toInt()), std::pair(0, 59));

    accessibleOf(control<Spinner>(*m_form, "VScroll1"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::increaseAction());
    QCOMPARE(control<QLineEdit>(*m_form, "Text7")->text(), QStringLiteral("3"));
    seconds->setCurrentValue(59);
    QCOMPARE(control<QLineEdit>(*m_form, "Text8")->text(), QStringLiteral("59"));
    QCOMPARE(m_form->songLength(), 3 * 60 + 59);
}

void TestForm1Accessible::toggleIsAClick_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("cleared"); // the box its handler clears
    QTest::newRow("Play in ZD-spc") << "Check3" << true << "Check2";
    QTest::newRow("Play in Winamp, ticked already") << "Check2" << false << "Check3";
    QTest::newRow("Song Fade Out") << "Check1" << true << QString();
}

// The player boxes stay exclusive whichever way they are changed.
void TestForm1Accessible::toggleIsAClick()
{
    QFETCH(QString, box);
    QFETCH(bool, checked);
    QFETCH(QString, cleared);
    start();
    auto* toggled = control<QCheckBox>(*m_form, qPrintable(box));
    if (!cleared.isEmpty())
        control<QCheckBox>(*m_form, qPrintable(cleared))->setChecked(true);
    accessibleOf(toggled)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_COMPARE(toggled->isChecked(), checked);
    QCOMPARE(accessibleOf(toggled)->state().checked, checked);
    if (!cleared.isEmpty())
        QVERIFY(!control<QCheckBox>(*m_form, qPrintable(cleared))->isChecked());

    // And once more, back.
    accessibleOf(toggled)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_COMPARE(toggled->isChecked(), !checked);
}

// Closed, the song list lies beyond the window's edge; Toggle on "Side Bar"
// slides the window open as a click does, and the list shows.
void TestForm1Accessible::songListIsNotShowingWhileTheSideBarIsClosed()
{
    start();
    QAccessibleInterface* songs = accessibleOf(control<QPlainTextEdit>(*m_form, "Text2"));
    QVERIFY(control<QPlainTextEdit>(*m_form, "Text2")->isVisible()); // to Qt, it is
    QVERIFY(songs->state().offscreen);
    QVERIFY(songs->textInterface());
    QVERIFY(songs->textInterface()->text(0, 23).startsWith(QStringLiteral("..Songs.txt Not Found..")));

    auto* sideBar = control<QCheckBox>(*m_form, "Check4");
    accessibleOf(sideBar)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_VERIFY(sideBar->isChecked() && !m_form->isSliding() && m_form->outerWidth() >= 11040);
    QVERIFY(!songs->state().offscreen);
    QCOMPARE(control<QPlainTextEdit>(*m_form, "Text2")->focusPolicy(), Qt::StrongFocus);

    accessibleOf(sideBar)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_VERIFY(!sideBar->isChecked() && !m_form->isSliding() && m_form->outerWidth() <= 5600);
    QVERIFY(songs->state().offscreen);
}

void TestForm1Accessible::logoIsReachedAndPressedByKeyboard_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Return") << QStringLiteral("Return");
    QTest::newRow("Space") << QStringLiteral("Space");
    QTest::newRow("Press action") << QStringLiteral("Press");
}

// Tab from "Side Bar" reaches the logo, which wears the focus ring and opens
// the About box as a click on it does.
void TestForm1Accessible::logoIsReachedAndPressedByKeyboard()
{
    QFETCH(QString, how);
    start();
    int shown = 0;
    setAboutPresenter([&](QWidget* parent, const QString& title, const QString&) {
        QCOMPARE(parent, m_form.get());
        QCOMPARE(title, QStringLiteral("About Verrowin v1.2"));
        ++shown;
    });
    auto* sideBar = control<QCheckBox>(*m_form, "Check4");
    auto* logo = control<QWidget>(*m_form, "Image1");
    sideBar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sideBar, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), logo);
    QVERIFY(accessibleOf(logo)->state().focused);
    auto* ring = m_form->findChild<FocusFrame*>();
    QVERIFY(ring);
    QCOMPARE(ring->followed(), logo);
    QVERIFY(ring->isVisible());
    QCOMPARE(ring->geometry(), QRect(logo->mapTo(m_form.get(), QPoint(0, 0)), logo->size()));

    if (how == u"Return")
        QTest::keyClick(logo, Qt::Key_Return);
    else if (how == u"Space")
        QTest::keyClick(logo, Qt::Key_Space);
    else
        accessibleOf(logo)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(shown, 1);
    QTest::qWait(20);
    QCOMPARE(shown, 1);
}

// The rows of the directory list say what the indent shows: above the
// current folder, the current folder, or below it, and how deep.
void TestForm1Accessible::directoryListTellsTheCurrentFolderAndDepths()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("inner")));
    start();
    QAccessibleInterface* folders = accessibleOf(control<QWidget>(*m_form, "Dir1"));
    QCOMPARE(folders->text(QAccessible::Description), QStringLiteral("Current folder: ") + m_dir->path());
    const int depth = static_cast<int>(m_dir->path().split(u'/', Qt::SkipEmptyParts).size()) + 1;
    QHash<QString, QString> descriptions;
    for (int i = 0; i < folders->childCount(); ++i) {
        QAccessibleInterface* row = folders->child(i);
        descriptions.insert(row->text(QAccessible::Name), row->text(QAccessible::Description));
    }
    QCOMPARE(descriptions.size(), depth + 1);
    QCOMPARE(descriptions.value(QStringLiteral("/")), QStringLiteral("Folder above, level 1"));
    QCOMPARE(
        descriptions.value(QStringLiteral("start")), QStringLiteral("Current folder, level %1").arg(depth));
    QCOMPARE(
        descriptions.value(QStringLiteral("inner")), QStringLiteral("Subfolder, level %1").arg(depth + 1));
}

// The home page in the About box is a link to a screen reader too, which its
// Press action opens as a click on it does.
void TestForm1Accessible::aboutBoxLinkIsALink()
{
    start();
    const QString scheme = QUrl(homePage()).scheme();
    QDesktopServices::setUrlHandler(scheme, this, "openUrl");
    auto* logo = control<QWidget>(*m_form, "Image1");
    logo->setFocus(Qt::TabFocusReason);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = true;
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QAccessibleInterface* text = accessibleOf(label);
        QCOMPARE(text->text(QAccessible::Name), aboutText());
        QCOMPARE(text->childCount(), 1);
        QAccessibleInterface* link = text->child(0);
        QVERIFY(link);
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), homePage());
        QCOMPARE(link->parent(), text);
        QCOMPARE(text->indexOfChild(link), 0);
        QVERIFY(link->actionInterface());
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(m_opened, QList<QUrl> { QUrl(homePage()) });
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QTest::keyClick(logo, Qt::Key_Return);
    QDesktopServices::unsetUrlHandler(scheme);
    QVERIFY(seen);
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestForm1Accessible)
#include "test_form1_accessible.moc"
