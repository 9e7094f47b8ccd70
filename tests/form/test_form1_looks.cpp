// What the window shows, read from its pixels: fixed texts that are never cut
// (whatever fonts the machine has; a second run sees DejaVu alone), check
// boxes on their teal ground, and a focus that stands out on the artwork.

#include "formfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QStyleOption>
#include <QTest>

namespace {

// The room a control gives its fixed text, as its style lays it out.
QRect textRoom(QWidget* control)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->contentsRect();
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    auto* combo = qobject_cast<QComboBox*>(control);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    return combo->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
        .adjusted(1, 0, -1, 0);
}

QString fixedText(QWidget* control)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QPushButton*>(control))
        return button->text();
    return qobject_cast<QComboBox*>(control)->currentText();
}

bool fits(const QFont& font, const QString& text, QRect room)
{
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(text) < room.width() && metrics.height() <= room.height();
}

int difference(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// The form's pixels in logical coordinates.
QColor pixelAt(const QImage& image, QPoint p)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(QPoint(qFloor(p.x() * ratio), qFloor(p.y() * ratio)));
}

} // namespace

class TestForm1Looks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fixedTextsFit_data();
    void fixedTextsFit();
    void labelsAreNotCutOnScreen();
    void checkBoxesStandOnTeal();
    void focusedControlStandsOut_data();
    void focusedControlStandsOut();

private:
    std::unique_ptr<StartDirectory> m_tree;
    std::unique_ptr<Form1> m_form;
};

void TestForm1Looks::initTestCase()
{
    // The DejaVu run must really see nothing else: offscreen, as xcb, takes
    // its fonts from fontconfig.
    if (!qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        return;
    const QStringList families = QFontDatabase::families();
    if (!families.contains(QStringLiteral("DejaVu Sans")))
        QSKIP("The DejaVu fonts are not installed");
    for (const QString& family : families) {
        const bool generic = family == u"Sans Serif" || family == u"Serif" || family == u"Monospace";
        QVERIFY2(family.startsWith(QStringLiteral("DejaVu")) || generic, qPrintable(family));
    }
}

void TestForm1Looks::init()
{
    m_tree = std::make_unique<StartDirectory>();
    QVERIFY(m_tree->isValid());
    m_form = std::make_unique<Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestForm1Looks::cleanup()
{
    m_form.reset();
    m_tree.reset();
}

void TestForm1Looks::fixedTextsFit_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name :
        { "Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Command3", "Combo1" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestForm1Looks::fixedTextsFit()
{
    QFETCH(QString, name);
    auto* shown = m_form->findChild<QWidget*>(name);
    QVERIFY(shown);
    const QString text = fixedText(shown);
    const QRect room = textRoom(shown);
    QVERIFY(!text.isEmpty());
    QVERIFY2(fits(shown->font(), text, room),
        qPrintable(QStringLiteral("\"%1\" is %2 px wide at %3 pt in %4 px")
                       .arg(text)
                       .arg(QFontMetrics(shown->font()).horizontalAdvance(text))
                       .arg(shown->font().pointSizeF())
                       .arg(room.width())));
    // The designed size stays wherever it fits.
    QFont designed = shown->font();
    designed.setPointSizeF(8.25);
    if (fits(designed, text, room))
        QCOMPARE(shown->font().pointSizeF(), 8.25);
    else
        QVERIFY(shown->font().pointSizeF() < 8.25);
}

// The ink of each caption ends before the right edge of its label.
void TestForm1Looks::labelsAreNotCutOnScreen()
{
    const QImage artwork = QImage(QStringLiteral(":/background.bmp")).convertToFormat(QImage::Format_RGB32);
    const QImage shown = m_form->grab().toImage();
    for (const char* name : { "Label1", "Label2", "Label3", "Label5", "Label6", "Label7" }) {
        // What the window shows of the label: the side bar's caption reaches its edge.
        const QRect box = control<QLabel>(*m_form, name)->geometry() & m_form->rect();
        int inkRight = -1;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                if (difference(pixelAt(shown, { x, y }), artwork.pixelColor(x, y)) > 90)
                    inkRight = std::max(inkRight, x);
            }
        }
        QVERIFY2(inkRight > box.left(), name); // the text is there
        QVERIFY2(inkRight < box.right(), qPrintable(QStringLiteral("%1 is cut").arg(QLatin1String(name))));
    }
}

// Around the box itself, the whole control is its teal ground, checked or not.
void TestForm1Looks::checkBoxesStandOnTeal()
{
    control<QWidget>(*m_form, "file1")->setFocus();
    const QColor teal(0x00, 0x40, 0x40);
    for (const char* name : { "Check1", "Check2", "Check3", "Check4" }) {
        auto* box = control<QCheckBox>(*m_form, name);
        for (const bool checked : { false, true }) {
            box->setChecked(checked);
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            const QImage shown = box->grab().toImage();
            int wrong = 0;
            for (int y = 0; y < box->height(); ++y) {
                for (int x = 0; x < box->width(); ++x)
                    wrong += !indicator.contains(x, y) && pixelAt(shown, { x, y }) != teal;
            }
            QVERIFY2(wrong == 0,
                qPrintable(QStringLiteral("%1: %2 pixels are not teal").arg(QLatin1String(name)).arg(wrong)));
            QVERIFY(indicator.width() > 0 && QRect(QPoint(), box->size()).contains(indicator));
        }
    }
}

void TestForm1Looks::focusedControlStandsOut_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : { "file1", "Dir1", "Combo1", "Drive1", "Text1", "VScroll1", "VScroll2", "Check1",
             "Command3", "Check2" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A clear ring in a bright colour: at least the control's whole outline
// changes, to a colour far from the dark artwork around it.
void TestForm1Looks::focusedControlStandsOut()
{
    QFETCH(QString, name);
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    auto* focused = m_form->findChild<QWidget*>(name);
    QVERIFY(focused);
    QWidget* other = control<QWidget>(*m_form, name == u"Check4" ? "Check1" : "Check4");
    other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(other->hasFocus());
    const QImage before = m_form->grab(focused->geometry()).toImage();
    focused->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(focused->hasFocus());
    const QImage after = m_form->grab(focused->geometry()).toImage();

    int changed = 0;
    for (int y = 0; y < focused->height(); ++y) {
        for (int x = 0; x < focused->width(); ++x)
            changed += difference(pixelAt(before, { x, y }), pixelAt(after, { x, y })) > 150;
    }
    QVERIFY2(changed >= 2 * (focused->width() + focused->height()),
        qPrintable(QStringLiteral("%1 pixels changed").arg(changed)));
    // The outline is bright where the artwork next to it is dark.
    for (const QPoint edge : { QPoint(0, focused->height() / 2), QPoint(focused->width() / 2, 0),
             QPoint(focused->width() - 1, focused->height() / 2) })
        QVERIFY(pixelAt(after, edge).lightness() > 120);
}

QTEST_MAIN(TestForm1Looks)
#include "test_form1_looks.moc"
