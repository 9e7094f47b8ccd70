// How the directory list shows a place: icons that tell the path from the
// subdirectories, the current directory scrolled into view with what lies
// below it, long names cut with a tooltip, deep paths kept in view.

#include "browser/dirlist.h"
#include "browserfixture.h"

#include <QHelpEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <QToolTip>

namespace {
// Renders the row's icon at 16 pixels, so that two icons can be compared by their pixels and not
// by their QIcon objects.
QImage iconOf(const QModelIndex& row)
{
    return qvariant_cast<QIcon>(row.data(Qt::DecorationRole)).pixmap(16).toImage();
}

// Sends the tooltip request the mouse would send over a row.
QString tooltipOver(DirList& list, const std::optional<QModelIndex>& item)
{
    // The item must hold a value and its row should be in view. The event carries the point twice,
    // in viewport coordinates to find the row and in global ones to place the tip; sendEvent()
    // returns after it is handled, so the answer can be read at once.
    QToolTip::hideText();
    const QPoint at = list.visualRect(*item).center();
    QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Counts the pixels that clearly differ. The loops run over the size of a, so b must be at least
// as large.
int differentPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            // Adds 1 for a pixel whose four channel differences sum to more than 90. Red off by 50
            // and blue by 50 make 100 and count; a shift of 20 in each colour makes 60 and
            // doesn't.
            count += qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) + qAbs(p.blue() - q.blue())
                    + qAbs(p.alpha() - q.alpha())
                > 90;
        }
    }
    return count;
}

} // namespace

// Each test makes its directories with makePath(), then the list with makeList(), then calls
// setPath(). The window has a fixed size, since the checks depend on how many rows fit and how
// wide they may be.
class TestDirListView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pathAndSubdirectoriesHaveTheirOwnIcons();
    void currentDirectoryStandsAtTheTop_data();
    void currentDirectoryStandsAtTheTop();
    void longNameIsCutAndShownAsTooltip();
    void deepPathStaysInView();

private:
    // A list the size of the window's, in a window of its own.
    void makeList(bool show);
    QString makePath(const QStringList& parts);

    std::unique_ptr<QTemporaryDir> m_tree;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child widget; usable from makeList() until cleanup().
    DirList* m_list = nullptr;
};

void TestDirListView::init()
{
    m_tree = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid());
}

void TestDirListView::cleanup()
{
    // The window goes first and takes the list with it, so no list is left showing the tree as it
    // is deleted.
    m_window.reset();
    m_tree.reset();
}

void TestDirListView::makeList(bool show)
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(200, 150);
    m_list = new DirList(m_window.get());
    // At 15 twips to a pixel, 153 x 15 = 2295 and 107 x 15 = 1605.
    m_list->setGeometry(10, 10, 153, 107); // 2295 x 1605 twips
    if (show) {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
}

QString TestDirListView::makePath(const QStringList& parts)
{
    const QString path = QDir(m_tree->path()).filePath(parts.join(u'/'));
    // QVERIFY leaves its function with a plain return, which one that returns a QString can't
    // have, so a failure here ends the whole run.
    if (!makeDir(path))
        qFatal("cannot make %s", qPrintable(path));
    return path;
}

void TestDirListView::pathAndSubdirectoriesHaveTheirOwnIcons()
{
    makePath({ QStringLiteral("here"), QStringLiteral("below") });
    makeList(true);
    QVERIFY(m_list->setPath(bytes(QDir(m_tree->path()).filePath(QStringLiteral("here")))));
    // Three kinds of row: the current directory, the topmost ancestor "/" and a subdirectory. The
    // first two must look alike and the third different.
    const QImage open = iconOf(*rowNamed(*m_list, QStringLiteral("here")));
    const QImage upper = iconOf(m_list->model()->index(0, 0));
    const QImage closed = iconOf(*rowNamed(*m_list, QStringLiteral("below")));
    QCOMPARE(differentPixels(open, upper), 0); // the whole path alike
    // An icon of 16 x 16 has 256 pixels at a scale of one; 16 of them must differ clearly, so a
    // slight change of shade isn't enough.
    QVERIFY2(differentPixels(open, closed) >= 16,
        qPrintable(QStringLiteral("%1 pixels differ").arg(differentPixels(open, closed))));
}

void TestDirListView::currentDirectoryStandsAtTheTop_data()
{
    QTest::addColumn<int>("subdirectories");
    // When true, setPath() runs before the window is shown, so the scroll position has to hold
    // once the list gets its real layout.
    QTest::addColumn<bool>("listedBeforeShown"); // as at start-up
    QTest::newRow("many below, shown") << 12 << false;
    QTest::newRow("many below, before shown") << 12 << true;
    QTest::newRow("one below") << 1 << false;
    QTest::newRow("none below") << 0 << true;
}

// The current directory lies five levels down, so it stands far below the top
// of its list.
void TestDirListView::currentDirectoryStandsAtTheTop()
{
    QFETCH(int, subdirectories);
    QFETCH(bool, listedBeforeShown);
    const QString current = makePath(QStringLiteral("p1/p2/p3/p4/current").split(u'/'));
    // Padded to two digits, sub00 to sub11, so that the order by name is the order by number and
    // sub00 comes right below the current directory.
    for (int i = 0; i < subdirectories; ++i)
        makeDir(QDir(current).filePath(QStringLiteral("sub%1").arg(i, 2, 10, QLatin1Char('0'))));
    makeList(!listedBeforeShown);
    QVERIFY(m_list->setPath(bytes(current)));
    if (listedBeforeShown) {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    const QModelIndex row = m_list->currentIndex();
    QCOMPARE(row.data().toString(), QStringLiteral("current"));
    const QRect view = m_list->viewport()->rect();
    // Checks the height only: the whole row, not just a part, must lie between the top and bottom
    // of the viewport.
    const auto inView = [&](const std::optional<QModelIndex>& item) {
        const QRect shown = m_list->visualRect(*item);
        return shown.top() >= view.top() && shown.bottom() <= view.bottom();
    };
    QVERIFY(inView(row));
    // Twelve subdirectories leave enough rows below for the current one to reach the very top.
    // With one or none the list can't scroll that far, so it must stand at its lowest position
    // instead.
    if (subdirectories > 3) {
        QCOMPARE(m_list->visualRect(row).top(), 0);
        QVERIFY(inView(rowNamed(*m_list, QStringLiteral("sub00"))));
    } else {
        // All that is below fits: the list ends at its last row, with the path above.
        QCOMPARE(m_list->verticalScrollBar()->value(), m_list->verticalScrollBar()->maximum());
        QVERIFY(inView(m_list->model()->index(m_list->count() - 1, 0)));
    }

    // The same after opening a directory with the keyboard.
    if (subdirectories > 0) {
        const QString next = QDir(current).filePath(QStringLiteral("sub00"));
        // Gives sub00 enough rows of its own below it to be scrolled to the top after it is
        // opened.
        for (int i = 0; i < 6; ++i)
            makeDir(QDir(next).filePath(QStringLiteral("deeper%1").arg(i)));
        m_list->setFocus();
        m_list->setCurrentIndex(*rowNamed(*m_list, QStringLiteral("sub00")));
        QTest::keyClick(m_list, Qt::Key_Return);
        QCOMPARE(m_list->Path(), bytes(next));
        QCOMPARE(m_list->visualRect(m_list->currentIndex()).top(), 0);
    }
}

void TestDirListView::longNameIsCutAndShownAsTooltip()
{
    // Far too wide for a list of 153 pixels, while "short" fits and serves as the counterpart.
    const QString longName = QStringLiteral("Super Mario World 2 - Yoshi's Island (complete soundtrack)");
    const QString here = makePath({ QStringLiteral("here") });
    makeDir(QDir(here).filePath(longName));
    makeDir(QDir(here).filePath(QStringLiteral("short")));
    makeList(true);
    QVERIFY(m_list->setPath(bytes(here)));

    QCOMPARE(m_list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Turning the scroll bar off only hides it. A maximum of 0 shows that the rows are no wider
    // than the viewport, so the name is cut and doesn't run out of view.
    QCOMPARE(m_list->horizontalScrollBar()->maximum(), 0); // nothing to scroll to sideways
    const std::optional<QModelIndex> cut = rowNamed(*m_list, longName);
    QVERIFY(m_list->visualRect(*cut).width() <= m_list->viewport()->width());
    // A name shown in full needs no tooltip; the cut one must give its whole text, not the
    // shortened form.
    QCOMPARE(tooltipOver(*m_list, rowNamed(*m_list, QStringLiteral("short"))), QString());
    QCOMPARE(tooltipOver(*m_list, cut), longName);
}

// Fourteen levels down, the deepest row still shows its icon and its name.
void TestDirListView::deepPathStaysInView()
{
    QStringList parts;
    for (int i = 0; i < 12; ++i)
        parts << QStringLiteral("d%1").arg(i);
    const QString deep = makePath(parts);
    makeDir(QDir(deep).filePath(QStringLiteral("zz")));
    makeList(true);
    QVERIFY(m_list->setPath(bytes(deep)));

    const QModelIndex deepest = *rowNamed(*m_list, QStringLiteral("zz"));
    // Scrolling to a deeply indented row could also shift the view sideways, which would push the
    // start of the rows out of sight; the value must stay 0.
    m_list->scrollTo(deepest);
    QCOMPARE(m_list->horizontalScrollBar()->value(), 0);
    // The row's rectangle is clipped to the viewport, so only what a user would see is looked at.
    const QImage shown
        = m_list->viewport()->grab(m_list->visualRect(deepest) & m_list->viewport()->rect()).toImage();
    int icon = 0, text = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // Takes bluish pixels for the icon and near-black ones for the text. A pixel of red 60
            // and blue 200 counts for the icon, as 200 > 120; one of 30, 30, 30 counts for the
            // text.
            icon += c.blue() > c.red() + 60;
            text += c.red() < 80 && c.green() < 80 && c.blue() < 80;
        }
    }
    QVERIFY2(icon > 10 && text > 5, qPrintable(QStringLiteral("icon %1, text %2").arg(icon).arg(text)));
    // Even at this depth enough width must be left for "zz" to be shown uncut, hence no tooltip.
    QCOMPARE(tooltipOver(*m_list, deepest), QString());
}

QTEST_MAIN(TestDirListView)
#include "test_dirlist_view.moc"
