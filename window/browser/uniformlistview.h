#pragma once

#include <QListView>
#include <QPersistentModelIndex>

#include <utility>

// A list view, one column from top to bottom, whose rows are all as high as
// the first: it looks and behaves as QListView with uniform item sizes, but
// keeps no position for each row. Where QListView lays out every row again
// when one comes or goes (a million of them in a big folder, many times a
// second while the folder fills), this view works out a row's place from its
// number, so a change costs nothing for the rows around it. It matches
// QListView for lists without spacing between the rows, as the browser's are.
class UniformListView : public QListView {
    Q_OBJECT
public:
    explicit UniformListView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

public:
    void reset() override;

private:
    int rowCount() const;
    // The size of every row, measured on the last one as QListView does.
    QSize rowSize() const;
    int rowHeight() const { return std::max(1, rowSize().height()); }
    int contentsWidth() const;
    // The first row in sight.
    int topRow() const;
    // The rows that meet the band from y to bottom, in contents coordinates.
    std::pair<int, int> rowsBetween(int top, int bottom) const;

    mutable QSize m_rowSize; // invalid until measured after a change
    QPersistentModelIndex m_hover; // the row under the mouse
};
