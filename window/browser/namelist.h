#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

// The names a list shows, in the lists' order: by the shown text
// (shownName) case-folded, the bytes breaking ties, so that the order is
// total and two names that look alike are still two rows.
//
// Kept compactly, for folders of a million names: the bytes of all names in
// large pages that never move, each name ending in a zero byte; the sort keys
// (sortKey) in pages of their own, made once, for the names that are not
// their own key (a name of printable ASCII without capitals is); and for each
// row two offsets into them and the key's first sixteen bytes, which settle
// most comparisons. While a folder is read, each run of names read is sorted
// on a thread of its own, and two runs of a size merged as soon as both are
// sorted, so that the sort is mostly done when the reading ends. A list
// moves; it is not copied. The rows are held in blocks of a few thousand, so
// that a row added or taken away moves only the rows of its block. The text shown for a row is made
// when it is asked for, for the rows that are painted.
class NameList {
public:
    NameList() = default;
    NameList(NameList&& other) noexcept;
    NameList& operator=(NameList&& other) noexcept;
    NameList(const NameList&) = delete;
    NameList& operator=(const NameList&) = delete;
    ~NameList();

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // The name's bytes; valid until the list changes.
    QByteArrayView name(qsizetype row) const;
    QByteArray nameBytes(qsizetype row) const { return name(row).toByteArray(); }
    QString text(qsizetype row) const;

    // Adds a name at the end, out of order; sort() puts the names in order.
    // Used while a folder is read. False when the list holds all it can
    // (4 GiB of names).
    bool append(QByteArrayView name);
    void sort();

    // The first row that does not sort before name, and the row of name or -1.
    qsizetype lowerBound(QByteArrayView name) const;
    qsizetype rowOf(QByteArrayView name) const;

    // Inserts name at row, where lowerBound puts it; removes count rows from row.
    void insert(qsizetype row, QByteArrayView name);
    void remove(qsizetype row, qsizetype count = 1);
    void clear() { *this = NameList(); }

    // Whether name a sorts before b.
    static bool before(QByteArrayView a, QByteArrayView b);

private:
    static constexpr std::uint32_t NoKey = 0xffffffffu; // the name is its own key
    struct Row {
        std::uint32_t name;
        std::uint32_t key;
        std::uint64_t prefixHigh; // the key's first sixteen bytes, as numbers (prefixOf)
        std::uint64_t prefixLow;
    };
    // Rows made without zeroing them first: the sort's merges write every
    // row of their results, on several threads, which also take the memory's
    // first touches.
    struct DefaultInit : std::allocator<Row> {
        template <typename U> struct rebind {
            using other = std::conditional_t<std::is_same_v<U, Row>, DefaultInit, std::allocator<U>>;
        };
        template <typename U, typename... Args> void construct(U* at, Args&&... args)
        {
            if constexpr (sizeof...(Args) == 0)
                ::new (static_cast<void*>(at)) U;
            else
                ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
        }
    };
    using Rows = std::vector<Row, DefaultInit>;
    struct Block {
        qsizetype start; // the first row in it
        Rows rows;
    };

    // Bytes in pages of 1 MiB that never move, once made: a run being
    // sorted reads them while more names are added.
    class Pages {
    public:
        static constexpr int PageBits = 20;
        const char* at(std::uint32_t offset) const
        {
            return m_pages[offset >> PageBits].get() + (offset & ((1u << PageBits) - 1));
        }
        // Room for size bytes (at most a page); its offset is used().
        char* take(qsizetype size);
        qsizetype used() const { return m_used; }
        qsizetype held() const { return qsizetype(m_pages.size()) << PageBits; }

    private:
        std::vector<std::unique_ptr<char[]>> m_pages; // room for all of them kept, so it never moves
        qsizetype m_used = 0;
    };
    struct Run {
        Rows rows; // sorted once worker is done
        int level = 0; // made of 2^level runs of appended rows
        std::thread worker; // sorts the rows, or merges two runs into them
    };

    const char* nameAt(const Row& row) const { return m_names.at(row.name); }
    QByteArrayView nameOf(const Row& row) const
    {
        std::uint16_t length = 0;
        std::memcpy(&length, nameAt(row) - 2, 2);
        return QByteArrayView(nameAt(row), length);
    }
    const char* keyAt(const Row& row) const { return row.key == NoKey ? nameAt(row) : m_keys.at(row.key); }
    void joinRuns();
    void mergeLastRuns();
    bool rowBefore(const Row& a, const Row& b) const;
    // Compares name (with its key, zero-ended) with a row.
    int compare(QByteArrayView name, const char* key, const Row& row) const;
    Row store(QByteArrayView name);
    std::pair<std::size_t, std::size_t> locate(qsizetype row) const; // block, place in it
    void renumber(std::size_t fromBlock);
    void compactIfWasteful();

    Pages m_names;
    Pages m_keys;
    Rows m_unsorted; // appended rows, until sort()
    std::vector<std::unique_ptr<Run>> m_runs; // runs of appended rows, sorted or being sorted
    std::vector<Block> m_blocks;
    qsizetype m_size = 0;
    qsizetype m_wasted = 0; // bytes of names removed, still in the blocks
};
