/*
 * Checks the sorted name list and the item model built on it against plain QList copies of the
 * same names. mixedNames draws distinct names from a fixed seed, listOf turns them into a sorted
 * NameList, and namesOf reads that back for comparison with a list ordered by plainlyBefore. The
 * model tests go through TestModel and read the row signals to see how changes are grouped.
 * Because the seeds are constants, a failing run can be repeated with the same names.
 */
#include "browser/displayname.h"
#include "browser/namelist.h"
#include "browser/namelistmodel.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <random>
#include <vector>

namespace {
// The order of the lists written plainly: the shown text case-folded, the bytes breaking ties.
bool plainlyBefore(const QByteArray& a, const QByteArray& b)
{
    const QByteArray keyA = sortKey(a, displayName(a));
    const QByteArray keyB = sortKey(b, displayName(b));
    // Names with equal keys fall back to their bytes, so two different names never tie and there
    // is one right order to compare with.
    return keyA != keyB ? keyA < keyB : a < b;
}

QList<QByteArray> namesOf(const NameList& list)
{
    QList<QByteArray> names;
    for (qsizetype row = 0; row < list.size(); ++row)
        names.append(list.nameBytes(row));
    return names;
}

// Names that differ late, early, only in case or only in their bytes, short and long.
QList<QByteArray> mixedNames(int count, quint32 seed)
{
    // The same word appears with its accented letter as two UTF-8 bytes and as the lone byte e9,
    // which is not valid UTF-8 there.
    static const char* const stems[] = { "song", "Song", "SONG", "a", "B", "Pok\xc3\xa9mon", "Pok\xe9mon",
        "pok\xc3\xa9MON", "\xc3\x89t\xc3\xa9", "\xe9t\xe9", "zz", "Zz", "song 12345678", "Song 12345678",
        "\xff\xfe", "x" };
    QRandomGenerator random(seed);
    QList<QByteArray> names;
    for (int i = 0; i < count; ++i) {
        QByteArray name = stems[random.bounded(int(std::size(stems)))];
        if (random.bounded(4) != 0)
            name += ' ' + QByteArray::number(random.bounded(100000));
        if (random.bounded(3) == 0)
            name += random.bounded(2) ? ".spc" : ".SPC";
        names.append(name);
    }
    // unique drops only adjacent repeats, so the sort must come first. Repeats are common: without
    // a number, the 16 stems and three endings give just 48 names. The result can therefore be
    // well short of count.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // Without the shuffle the names would reach listOf already in byte order.
    std::shuffle(names.begin(), names.end(), std::mt19937(seed));
    return names;
}

NameList listOf(const QList<QByteArray>& names)
{
    NameList list;
    for (const QByteArray& name : names)
        list.append(name);
    list.sort();
    return list;
}

// A name list model with no text of its own, whose names start rowsAbove rows down.
class TestModel : public NameListModel {
public:
    explicit TestModel(int rowsAbove = 0)
        : m_rowsAbove(rowsAbove)
    {
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    void set(NameList names)
    {
        beginResetModel();
        // setNamesUnder runs inside the reset, which invalidates persistent indexes, so a test has
        // to take its indexes after calling set.
        setNamesUnder(m_rowsAbove, std::move(names));
        endResetModel();
    }

private:
    int m_rowsAbove;
};

} // namespace

class TestNameList : public QObject {
    Q_OBJECT
private slots:
    void sortsAsTheListsShowNames_data();
    void sortsAsTheListsShowNames();
    void findsAndMendsRowsAcrossBlocks();
    void modelMendsRunsOfNeighboursAtOnce();
    void modelKeepsRowsAboveTheNames();
};

void TestNameList::sortsAsTheListsShowNames_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("a few") << 40;
    QTest::newRow("sorted in parts on several threads") << 60000;
    QTest::newRow("runs merged in pieces") << 150001;
}

void TestNameList::sortsAsTheListsShowNames()
{
    QFETCH(int, count);
    const QList<QByteArray> names = mixedNames(count, 7);
    QList<QByteArray> expected = names;
    std::sort(expected.begin(), expected.end(), plainlyBefore);
    const NameList list = listOf(names);
    QCOMPARE(namesOf(list), expected);
    // Looks at a few hundred pairs at most: 40000 rows give a step of 200. Under 200 rows the
    // division gives 0, and the 1 keeps the loop moving.
    for (qsizetype row = 0; row + 1 < list.size(); row += std::max<qsizetype>(1, list.size() / 200)) {
        QVERIFY(NameList::before(list.name(row), list.name(row + 1)));
        QCOMPARE(list.text(row), displayName(expected[row]));
    }
}

// More rows than a block holds, changed at random places: the list stays
// what a plain sorted list of the same names is, also once removed names'
// bytes are given back.
void TestNameList::findsAndMendsRowsAcrossBlocks()
{
    QList<QByteArray> names = mixedNames(30000, 11);
    // Taken before the resize cuts these names off. As mixedNames leaves no repeats, none of them
    // is in the list yet.
    const QList<QByteArray> later = names.mid(20000);
    names.resize(20000);
    NameList list = listOf(names);
    std::sort(names.begin(), names.end(), plainlyBefore);
    QRandomGenerator random(3);
    qsizetype next = 0;
    for (int i = 0; i < 6000; ++i) {
        // Two steps in three insert until later is used up; after that each step removes.
        if (i % 3 != 2 && next < later.size()) {
            const QByteArray& name = later[next++];
            QCOMPARE(list.rowOf(name), -1);
            // The row is looked up afresh for each insert, since earlier steps have moved the
            // rows.
            const qsizetype row = list.lowerBound(name);
            list.insert(row, name);
            names.insert(std::lower_bound(names.begin(), names.end(), name, plainlyBefore), name);
            QCOMPARE(list.rowOf(name), row);
        } else {
            // bounded needs a range above zero. At most 6000 steps remove 3 rows each, 18000 of
            // the 20000, so names cannot run empty here.
            const qsizetype row = random.bounded(int(names.size()));
            const qsizetype count = 1 + random.bounded(3);
            list.remove(row, count);
            // A count reaching past the end is cut here by hand, and list.remove is expected to do
            // the same: at the last row, a count of 3 removes one name.
            names.remove(row, std::min(count, names.size() - row));
        }
    }
    QCOMPARE(list.size(), names.size());
    QCOMPARE(namesOf(list), names);
    // Most of the rows away: the rest are still there, and found.
    list.remove(100, list.size() - 200);
    names.remove(100, names.size() - 200);
    QCOMPARE(namesOf(list), names);
    for (const QByteArray& name : std::as_const(names))
        QVERIFY(list.rowOf(name) >= 0);
    list.remove(0, list.size());
    QVERIFY(list.isEmpty());
    list.insert(0, "again");
    QCOMPARE(namesOf(list), QList<QByteArray> { "again" });
}

void TestNameList::modelMendsRunsOfNeighboursAtOnce()
{
    TestModel model;
    model.set(listOf({ "b", "d", "f", "h" }));
    const QPersistentModelIndex f = model.index(2, 0);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // c1 and c2 go between b and d together, x at the end; d is already there.
    model.mend({ "x", "c2", "c1", "d", "c1" }, {});
    QCOMPARE(namesOf(model.names()), (QList<QByteArray> { "b", "c1", "c2", "d", "f", "h", "x" }));
    QCOMPARE(inserted.size(), 2);
    // mid(1) drops the parent and leaves the first and last row. The runs are reported from the
    // top down, so x lands at row 6, counted with c1 and c2 already in.
    QCOMPARE(inserted[0].mid(1), (QVariantList { 1, 2 }));
    QCOMPARE(inserted[1].mid(1), (QVariantList { 6, 6 }));
    QCOMPARE(f.row(), 4);

    // Neighbours go together; a name not listed is no change.
    model.mend({}, { "c2", "c1", "h", "nothing" });
    QCOMPARE(namesOf(model.names()), (QList<QByteArray> { "b", "d", "f", "x" }));
    QCOMPARE(removed.size(), 2);
    // Removal is reported from the bottom up: h leaves row 5 first, which does not shift c1 and c2
    // at rows 1 and 2.
    QCOMPARE(removed[0].mid(1), (QVariantList { 5, 5 }));
    QCOMPARE(removed[1].mid(1), (QVariantList { 1, 2 }));
    QCOMPARE(f.row(), 2);
}

void TestNameList::modelKeepsRowsAboveTheNames()
{
    TestModel model(2);
    model.set(listOf({ "b", "d" }));
    QCOMPARE(model.rowCount(), 4);
    // Two rows above plus position 1 among the names gives row 3.
    QCOMPARE(model.rowOf("d"), 3);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.mend({ "a" }, { "d" });
    QCOMPARE(model.rowOf("a"), 2);
    QCOMPARE(inserted[0].mid(1), (QVariantList { 2, 2 }));
    model.replaceNames(listOf({ "q" }));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.rowOf("q"), 2);
}

// No application object is made, so a test added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestNameList)
#include "test_namelist.moc"
