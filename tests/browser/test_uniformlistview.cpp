/*
 * Gives a UniformListView and a stock QListView the same model, size and input, and compares their
 * answers with each other instead of with fixed numbers, which would depend on font and style.
 * init builds a new window with both views, fill replaces the rows they share, and compareGeometry
 * compares scroll bars, row rectangles and hit tests. Any scroll, key or click has to go to both
 * views before a comparison, and pending events have to run after the rows change, because item
 * views put off their layout.
 */
#include "browser/uniformlistview.h"

#include <QApplication>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include <memory>

// The list view places its rows by their number; QListView with uniform item
// sizes lays them out one by one. Side by side, over the same rows, at the
// same size, both must agree on where each row is, what is under a point,
// how far the scroll bars go, where a scroll puts a row, and where each key
// moves the current row, and must paint the same pixels.
class TestUniformListView : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each test function, and around each data row of one,
    // so no scroll position or selection carries over.
    void init();
    void cleanup();
    void placesRowsAsQListView_data();
    void placesRowsAsQListView();
    void movesAndScrollsAsQListView();
    void paintsAsQListView();

private:
    void fill(int rows);
    void compareGeometry();

    // Owns the model and both views as its children; the plain pointers below are valid only until
    // cleanup resets it.
    std::unique_ptr<QWidget> m_window;
    QStringListModel* m_model = nullptr;
    QListView* m_reference = nullptr;
    UniformListView* m_view = nullptr;
};

void TestUniformListView::init()
{
    m_window = std::make_unique<QWidget>();
    m_model = new QStringListModel(m_window.get());
    m_reference = new QListView(m_window.get());
    m_reference->setUniformItemSizes(true);
    m_view = new UniformListView(m_window.get());
    // The cast gives both entries one type, which the braced list needs for its element type to be
    // deduced.
    for (QListView* view : { m_reference, static_cast<QListView*>(m_view) }) {
        view->setModel(m_model);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    m_reference->setGeometry(0, 0, 150, 131);
    m_view->setGeometry(160, 0, 150, 131);
    m_window->resize(320, 140);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestUniformListView::cleanup()
{
    m_window.reset();
}

void TestUniformListView::fill(int rows)
{
    QStringList texts;
    // Only the last row is wide, to give the horizontal scroll bar a range to compare. fill(3)
    // makes "row 0", "row 1" and the wide text; fill(0) makes an empty list.
    for (int i = 0; i < rows; ++i)
        texts.append(i == rows - 1 ? QStringLiteral("the last row, wider than the list is") : QStringLiteral("row %1").arg(i));
    m_model->setStringList(texts);
    QCoreApplication::processEvents();
}

void TestUniformListView::compareGeometry()
{
    QCOMPARE(m_view->viewport()->size(), m_reference->viewport()->size());
    QCOMPARE(m_view->verticalScrollBar()->pageStep(), m_reference->verticalScrollBar()->pageStep());
    QCOMPARE(m_view->verticalScrollBar()->maximum(), m_reference->verticalScrollBar()->maximum());
    QCOMPARE(m_view->horizontalScrollBar()->maximum(), m_reference->horizontalScrollBar()->maximum());
    QCOMPARE(m_view->verticalScrollBar()->value(), m_reference->verticalScrollBar()->value());
    const int rows = m_model->rowCount();
    // Samples the rows: 500 rows give a step of 10, while 3 rows would give 0 and are raised to 1.
    for (int row = 0; row < rows; row += std::max(1, rows / 50)) {
        const QModelIndex index = m_model->index(row);
        QCOMPARE(m_view->visualRect(index), m_reference->visualRect(index));
    }
    // Starts above the viewport and ends below it, so that points outside are compared too.
    // Indexes from the two views can be equal because both use one model.
    for (int y = -3; y < m_view->viewport()->height() + 3; y += 3) {
        for (const int x : { 1, 60, 149 })
            QCOMPARE(m_view->indexAt(QPoint(x, y)), m_reference->indexAt(QPoint(x, y)));
    }
}

void TestUniformListView::placesRowsAsQListView_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("none") << 0;
    QTest::newRow("fewer than fit") << 3;
    QTest::newRow("many") << 500;
}

void TestUniformListView::placesRowsAsQListView()
{
    QFETCH(int, rows);
    fill(rows);
    compareGeometry();
    if (rows == 0)
        return;
    // setValue clamps to the bar's range, so 17 also works for a list too short to scroll that
    // far.
    for (const int value : { 1, 17, m_reference->verticalScrollBar()->maximum() }) {
        m_reference->verticalScrollBar()->setValue(value);
        m_view->verticalScrollBar()->setValue(value);
        compareGeometry();
    }
    // A row more and a row fewer, as the disk changes, in the middle.
    m_model->insertRows(rows / 2, 1);
    // insertRows adds an empty string, and this gives it its text. With 500 rows the new one is
    // row 250.
    m_model->setData(m_model->index(rows / 2), QStringLiteral("new"));
    QCoreApplication::processEvents();
    compareGeometry();
    m_model->removeRows(0, 1);
    QCoreApplication::processEvents();
    compareGeometry();
}

void TestUniformListView::movesAndScrollsAsQListView()
{
    fill(300);
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(m_reference, key);
        QTest::keyClick(m_view, key);
        QCOMPARE(m_view->currentIndex().row(), m_reference->currentIndex().row());
        QCOMPARE(m_view->verticalScrollBar()->value(), m_reference->verticalScrollBar()->value());
    };
    // The PageUps before End outnumber the PageDowns, and the last Up follows Home, so the keys
    // also push against the first row.
    for (const Qt::Key key : { Qt::Key_Down, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Up,
             Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Up, Qt::Key_PageUp,
             Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_Up }) {
        press(key);
    }
    for (const QAbstractItemView::ScrollHint hint : { QAbstractItemView::PositionAtTop,
             QAbstractItemView::PositionAtBottom, QAbstractItemView::PositionAtCenter,
             QAbstractItemView::EnsureVisible }) {
        // Takes both ends, their neighbours and the middle. What EnsureVisible does depends on
        // where the view already stands, so both views must go through the same rows in the same
        // order.
        for (const int row : { 0, 3, 150, 298, 299, 40 }) {
            m_reference->scrollTo(m_model->index(row), hint);
            m_view->scrollTo(m_model->index(row), hint);
            QCOMPARE(m_view->verticalScrollBar()->value(), m_reference->verticalScrollBar()->value());
        }
    }
    // A click chooses the row under it.
    const QPoint at(30, 50);
    // The click goes to the viewport, since row positions are in its coordinates and not those of
    // the framed view.
    QTest::mouseClick(m_reference->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(m_view->currentIndex().row(), m_reference->currentIndex().row());
    // The views share a model but have a selection model each, so the selection is compared as
    // well as the current row.
    QCOMPARE(m_view->selectionModel()->selectedIndexes(), m_reference->selectionModel()->selectedIndexes());
}

void TestUniformListView::paintsAsQListView()
{
    fill(120);
    // The current row is set before the scroll bars, because setting it can scroll the view by
    // itself.
    m_reference->setCurrentIndex(m_model->index(4));
    m_view->setCurrentIndex(m_model->index(4));
    m_reference->verticalScrollBar()->setValue(2);
    m_view->verticalScrollBar()->setValue(2);
    QCoreApplication::processEvents();
    // Each with the focus in turn, as the focused one paints its current row otherwise.
    const auto focusedPicture = [](QListView* view) {
        view->setFocus();
        QCoreApplication::processEvents();
        return view->grab().toImage();
    };
    // Only one widget holds the focus at a time, so the pictures are taken one after the other.
    // They include the frame and scroll bars.
    QCOMPARE(focusedPicture(m_view), focusedPicture(m_reference));
}

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestUniformListView)
#include "test_uniformlistview.moc"
