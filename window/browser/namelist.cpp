#include "namelist.h"

#include "disk/disklane.h"
#include "displayname.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <utility>

namespace {
// Rows per block: a change moves at most this many rows, and finding a row's
// block is a search among size / BlockRows starts.
constexpr std::size_t BlockRows = 4096;
constexpr qsizetype MostBytes = 0xfff00000; // offsets are 32 bits
// Appended rows sorted on a thread of their own, this many at a time.
constexpr std::size_t RunRows = 16384;

// Printable ASCII shows as itself, and is its own key once folded (sortKey).
bool isPrintableAscii(QByteArrayView bytes)
{
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) < 0x20 || static_cast<unsigned char>(byte) >= 0x7f)
            return false;
    }
    return true;
}

unsigned char folded(unsigned char byte)
{
    return byte >= 'A' && byte <= 'Z' ? byte | 0x20 : byte;
}

// The first sixteen bytes of a zero-ended key as two numbers that order as
// the bytes do: most comparisons in a sort end there, without a look at the
// key, also among names that begin alike ("Song 0001", "Song 0002", ...).
struct KeyPrefix {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    bool operator==(const KeyPrefix&) const = default;
    bool operator<(const KeyPrefix& other) const
    {
        return high != other.high ? high < other.high : low < other.low;
    }
    // Whether the key ends within the prefix: keys with equal prefixes are then equal.
    bool holdsAll() const { return (low & 0xff) == 0; }
};

KeyPrefix prefixOf(const char* key)
{
    KeyPrefix prefix;
    int i = 0;
    for (; i < 16 && key[i] != '\0'; ++i) {
        std::uint64_t& half = i < 8 ? prefix.high : prefix.low;
        half = (half << 8) | static_cast<unsigned char>(key[i]);
    }
    // Shifted to the left end (a shift by the whole width would be undefined).
    if (i == 0)
        prefix.high = 0;
    else if (i < 8)
        prefix.high <<= 8 * (8 - i);
    else if (i > 8 && i < 16)
        prefix.low <<= 8 * (16 - i);
    return prefix;
}

// Two keys whose prefixes are equal.
int restOfKeys(const char* a, const char* b, const KeyPrefix& prefix)
{
    return prefix.holdsAll() ? 0 : std::strcmp(a + 16, b + 16);
}

// How many of the first k rows of the merge of a and b come from a; rows
// are all different (the order is total and a list holds a name once).
template <typename Rows, typename Before>
std::size_t takenFromFirst(const Rows& a, const Rows& b, std::size_t k, Before before)
{
    std::size_t low = k > b.size() ? k - b.size() : 0;
    std::size_t high = std::min(k, a.size());
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (before(a[middle - 1], b[k - middle]))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// Rows of a merge handed to one thread at a time.
constexpr std::size_t MergePiece = 65536;

// Merges the sorted runs a and b in pieces of pieceRows, on as many threads
// as the machine runs at once; place(at, rows) gives where the rows from at
// on go, and is called from several threads for pieces that do not overlap.
// The calling thread merges pieces too.
template <typename Rows, typename Before, typename Place>
void mergeInPieces(const Rows& a, const Rows& b, Before before, std::size_t pieceRows, Place place)
{
    const std::size_t total = a.size() + b.size();
    const std::size_t pieces = (total + pieceRows - 1) / pieceRows;
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        for (std::size_t at; (at = next.fetch_add(1) * pieceRows) < total;) {
            const std::size_t to = std::min(total, at + pieceRows);
            const std::size_t aFrom = takenFromFirst(a, b, at, before);
            const std::size_t aTo = takenFromFirst(a, b, to, before);
            std::merge(a.begin() + qsizetype(aFrom), a.begin() + qsizetype(aTo), b.begin() + qsizetype(at - aFrom),
                b.begin() + qsizetype(to - aTo), place(at, to - at), before);
        }
    };
    std::vector<std::thread> workers;
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    for (std::size_t i = 1; i < std::min(pieces, threads); ++i)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
}

// Merges sorted runs until two or fewer are left, the two shortest first,
// so that a row is moved as few times as it can be; each merge in pieces on
// threads of their own. The calling thread notes its progress after each
// merge (noteDiskProgress), so that a handler waiting for a reading of a
// big folder sees it is still going.
template <typename Rows, typename Before>
std::vector<Rows> mergeRunsToTwo(std::vector<Rows> runs, Before before)
{
    while (runs.size() > 2) {
        std::sort(runs.begin(), runs.end(), [](const Rows& a, const Rows& b) { return a.size() > b.size(); });
        const Rows a = std::move(runs.back());
        runs.pop_back();
        const Rows b = std::move(runs.back());
        runs.pop_back();
        Rows merged(a.size() + b.size());
        mergeInPieces(a, b, before, MergePiece,
            [&](std::size_t at, std::size_t) { return merged.begin() + qsizetype(at); });
        runs.push_back(std::move(merged));
        noteDiskProgress();
    }
    return runs;
}
} // namespace

QByteArrayView NameList::name(qsizetype row) const
{
    const auto [block, at] = locate(row);
    return nameOf(m_blocks[block].rows[at]);
}

QString NameList::text(qsizetype row) const
{
    return shownName(name(row));
}

// A run being sorted reads the list it came from: a list is moved only once
// its runs are done.
NameList::NameList(NameList&& other) noexcept
{
    *this = std::move(other);
}

NameList& NameList::operator=(NameList&& other) noexcept
{
    if (this != &other) {
        joinRuns();
        other.joinRuns();
        m_names = std::move(other.m_names);
        m_keys = std::move(other.m_keys);
        m_unsorted = std::move(other.m_unsorted);
        m_runs = std::move(other.m_runs);
        m_blocks = std::move(other.m_blocks);
        m_size = std::exchange(other.m_size, 0);
        m_wasted = std::exchange(other.m_wasted, 0);
    }
    return *this;
}

NameList::~NameList()
{
    joinRuns();
}

void NameList::joinRuns()
{
    for (const std::unique_ptr<Run>& run : m_runs) {
        if (run->worker.joinable())
            run->worker.join();
    }
}

char* NameList::Pages::take(qsizetype size)
{
    constexpr qsizetype PageSize = qsizetype(1) << PageBits;
    if (m_pages.empty())
        m_pages.reserve(std::size_t(MostBytes >> PageBits) + 1);
    if (m_used + size > held()) {
        if (held() > 0)
            m_used = held(); // a name never spans two pages
        m_pages.push_back(std::make_unique_for_overwrite<char[]>(PageSize));
    }
    char* room = const_cast<char*>(at(std::uint32_t(m_used)));
    m_used += size;
    return room;
}

NameList::Row NameList::store(QByteArrayView name)
{
    Row row { 0, NoKey, 0, 0 };
    {
        // Its length, its bytes (a zero byte too, which no file name holds), and a zero byte.
        const auto length = std::uint16_t(name.size());
        char* bytes = m_names.take(2 + name.size() + 1);
        row.name = std::uint32_t(m_names.used() - name.size() - 1);
        std::memcpy(bytes, &length, 2);
        std::memcpy(bytes + 2, name.data(), std::size_t(name.size()));
        bytes[2 + name.size()] = '\0';
    }
    bool ascii = true; // printable ASCII
    bool capitals = false;
    for (const char c : name) {
        ascii = ascii && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
        capitals = capitals || (c >= 'A' && c <= 'Z');
    }
    if (ascii && capitals) {
        char* key = m_keys.take(name.size() + 1);
        row.key = std::uint32_t(m_keys.used() - name.size() - 1);
        for (const char c : name)
            *key++ = char(folded(static_cast<unsigned char>(c)));
        *key = '\0';
    } else if (!ascii) {
        const QByteArray folded = sortKey(name, shownName(name));
        char* key = m_keys.take(folded.size() + 1);
        row.key = std::uint32_t(m_keys.used() - folded.size() - 1);
        std::memcpy(key, folded.constData(), std::size_t(folded.size()) + 1);
    }
    const KeyPrefix prefix = prefixOf(keyAt(row));
    row.prefixHigh = prefix.high;
    row.prefixLow = prefix.low;
    return row;
}

bool NameList::append(QByteArrayView name)
{
    // A name is at most a page (file systems allow 255 bytes), its key at most four times as long.
    if (name.size() > 4096 || m_names.held() + (qsizetype(1) << Pages::PageBits) > MostBytes
        || m_keys.held() + (qsizetype(1) << Pages::PageBits) > MostBytes)
        return false;
    m_unsorted.push_back(store(name));
    if (m_unsorted.size() >= RunRows) {
        // Sorted on a thread of its own while more names are read; it reads
        // only names stored before it started, in pages that do not move.
        auto run = std::make_unique<Run>();
        run->rows = std::move(m_unsorted);
        m_unsorted = {};
        m_unsorted.reserve(RunRows);
        run->worker = std::thread([this, rows = &run->rows] {
            std::sort(rows->begin(), rows->end(), [this](const Row& a, const Row& b) { return rowBefore(a, b); });
        });
        m_runs.push_back(std::move(run));
        mergeLastRuns();
    }
    return true;
}

// The last two runs, while they are of a size, merged on a thread of their
// own once both are sorted: the runs left when the reading ends are few,
// each half the size of the one before.
void NameList::mergeLastRuns()
{
    while (m_runs.size() >= 2 && m_runs.end()[-1]->level == m_runs.end()[-2]->level) {
        std::unique_ptr<Run> second = std::move(m_runs.back());
        m_runs.pop_back();
        std::unique_ptr<Run> first = std::move(m_runs.back());
        m_runs.pop_back();
        auto merged = std::make_unique<Run>();
        merged->level = first->level + 1;
        // One thread each, beside the reading; the merges at the end use them all.
        merged->worker = std::thread(
            [this, first = std::move(first), second = std::move(second), rows = &merged->rows] {
                first->worker.join();
                second->worker.join();
                rows->resize(first->rows.size() + second->rows.size());
                std::merge(first->rows.begin(), first->rows.end(), second->rows.begin(), second->rows.end(),
                    rows->begin(), [this](const Row& a, const Row& b) { return rowBefore(a, b); });
            });
        m_runs.push_back(std::move(merged));
    }
}

bool NameList::rowBefore(const Row& a, const Row& b) const
{
    if (a.prefixHigh != b.prefixHigh)
        return a.prefixHigh < b.prefixHigh;
    if (a.prefixLow != b.prefixLow)
        return a.prefixLow < b.prefixLow;
    const int byKey = restOfKeys(keyAt(a), keyAt(b), KeyPrefix { a.prefixHigh, a.prefixLow });
    return byKey != 0 ? byKey < 0 : nameOf(a).compare(nameOf(b)) < 0;
}

void NameList::sort()
{
    const auto before = [this](const Row& a, const Row& b) { return rowBefore(a, b); };
    std::vector<Rows> runs;
    if (!m_blocks.empty()) { // rows already in order
        Rows rows;
        rows.reserve(std::size_t(m_size));
        for (const Block& block : m_blocks)
            rows.insert(rows.end(), block.rows.begin(), block.rows.end());
        m_blocks.clear();
        runs.push_back(std::move(rows));
    }
    {
        std::size_t compared = 0;
        std::sort(m_unsorted.begin(), m_unsorted.end(), [&](const Row& a, const Row& b) {
            if ((++compared & 0xffff) == 0)
                noteDiskProgress();
            return before(a, b);
        });
        runs.push_back(std::move(m_unsorted));
        m_unsorted = {};
    }
    for (const std::unique_ptr<Run>& run : m_runs) {
        run->worker.join();
        noteDiskProgress();
        runs.push_back(std::move(run->rows));
    }
    m_runs.clear();
    runs = mergeRunsToTwo(std::move(runs), before);
    if (runs.size() < 2)
        runs.resize(2);
    noteDiskProgress();
    // The last two runs merged straight into the blocks, a block at a time on
    // several threads. Blocks filled to three quarters leave room for
    // rows to come.
    constexpr std::size_t Fill = BlockRows * 3 / 4;
    const std::size_t total = runs[0].size() + runs[1].size();
    m_size = qsizetype(total);
    m_blocks.resize((total + Fill - 1) / Fill);
    mergeInPieces(runs[0], runs[1], before, Fill, [&](std::size_t at, std::size_t rows) {
        Block& block = m_blocks[at / Fill];
        block.start = qsizetype(at);
        block.rows.resize(rows);
        return block.rows.begin();
    });
}

std::pair<std::size_t, std::size_t> NameList::locate(qsizetype row) const
{
    const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), row,
        [](qsizetype r, const Block& block) { return r < block.start; });
    const std::size_t block = std::size_t(after - m_blocks.begin()) - 1;
    return { block, std::size_t(row - m_blocks[block].start) };
}

int NameList::compare(QByteArrayView name, const char* key, const Row& row) const
{
    const KeyPrefix prefix = prefixOf(key);
    const KeyPrefix rowPrefix { row.prefixHigh, row.prefixLow };
    if (!(prefix == rowPrefix))
        return prefix < rowPrefix ? -1 : 1;
    const int byKey = restOfKeys(key, keyAt(row), prefix);
    return byKey != 0 ? byKey : name.compare(nameOf(row));
}

qsizetype NameList::lowerBound(QByteArrayView name) const
{
    const QByteArray key = isPrintableAscii(name) ? name.toByteArray().toLower() : sortKey(name, shownName(name));
    const char* keyBytes = key.constData();
    // The first block whose last row does not sort before name, then the row in it.
    const auto block = std::partition_point(m_blocks.begin(), m_blocks.end(),
        [&](const Block& b) { return compare(name, keyBytes, b.rows.back()) > 0; });
    if (block == m_blocks.end())
        return m_size;
    const auto row = std::partition_point(block->rows.begin(), block->rows.end(),
        [&](const Row& r) { return compare(name, keyBytes, r) > 0; });
    return block->start + (row - block->rows.begin());
}

qsizetype NameList::rowOf(QByteArrayView name) const
{
    const qsizetype row = lowerBound(name);
    return row < m_size && this->name(row) == name ? row : -1;
}

void NameList::insert(qsizetype row, QByteArrayView name)
{
    if (m_names.held() + (qsizetype(1) << Pages::PageBits) > MostBytes)
        compactIfWasteful();
    const Row stored = store(name);
    if (m_blocks.empty()) {
        m_blocks.push_back(Block { 0, { stored } });
        m_size = 1;
        return;
    }
    auto [block, at] = row == m_size ? std::pair { m_blocks.size() - 1, m_blocks.back().rows.size() } : locate(row);
    Rows& rows = m_blocks[block].rows;
    rows.insert(rows.begin() + qsizetype(at), stored);
    ++m_size;
    if (rows.size() >= BlockRows) {
        // A full block is split in two halves.
        Block second { 0, Rows(rows.begin() + qsizetype(rows.size() / 2), rows.end()) };
        rows.resize(rows.size() / 2);
        m_blocks.insert(m_blocks.begin() + qsizetype(block) + 1, std::move(second));
    }
    renumber(block);
}

void NameList::remove(qsizetype row, qsizetype count)
{
    count = std::min(count, m_size - row);
    while (count > 0) {
        const auto [block, at] = locate(row);
        Rows& rows = m_blocks[block].rows;
        const std::size_t taken = std::min(rows.size() - at, std::size_t(count));
        for (std::size_t i = at; i < at + taken; ++i)
            m_wasted += nameOf(rows[i]).size() + 3;
        rows.erase(rows.begin() + qsizetype(at), rows.begin() + qsizetype(at + taken));
        if (rows.empty())
            m_blocks.erase(m_blocks.begin() + qsizetype(block));
        m_size -= qsizetype(taken);
        count -= qsizetype(taken);
        renumber(block);
    }
    if (m_size == 0)
        clear();
    else
        compactIfWasteful();
}

void NameList::renumber(std::size_t fromBlock)
{
    qsizetype start = fromBlock == 0 ? 0 : m_blocks[fromBlock - 1].start + qsizetype(m_blocks[fromBlock - 1].rows.size());
    for (std::size_t i = fromBlock; i < m_blocks.size(); ++i) {
        m_blocks[i].start = start;
        start += qsizetype(m_blocks[i].rows.size());
    }
}

void NameList::compactIfWasteful()
{
    // The bytes of removed names are given back once they are half of all.
    if (m_wasted < 65536 || m_wasted * 2 < m_names.used())
        return;
    Pages names;
    Pages keys;
    for (Block& block : m_blocks) {
        for (Row& row : block.rows) {
            const char* stored = nameAt(row) - 2; // with its length
            const qsizetype length = 2 + nameOf(row).size() + 1;
            std::memcpy(names.take(length), stored, std::size_t(length));
            row.name = std::uint32_t(names.used() - length + 2);
            if (row.key != NoKey) {
                const char* key = m_keys.at(row.key);
                const qsizetype keyLength = qsizetype(std::strlen(key)) + 1;
                std::memcpy(keys.take(keyLength), key, std::size_t(keyLength));
                row.key = std::uint32_t(keys.used() - keyLength);
            }
        }
    }
    m_names = std::move(names);
    m_keys = std::move(keys);
    m_wasted = 0;
}

bool NameList::before(QByteArrayView a, QByteArrayView b)
{
    const auto keyOf = [](QByteArrayView name) {
        return isPrintableAscii(name) ? name.toByteArray().toLower() : sortKey(name, shownName(name));
    };
    const QByteArray keyA = keyOf(a);
    const QByteArray keyB = keyOf(b);
    return keyA != keyB ? keyA < keyB : a < b;
}
