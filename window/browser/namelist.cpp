#include "namelist.h"

#include "disk/disklane.h"
#include "displayname.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {
// Rows per block: a change moves at most this many rows, and finding a row's
// block is a search among size / BlockRows starts.
constexpr std::size_t BlockRows = 4096;
constexpr qsizetype MostBytes = 0xfffffff0;

bool isAscii(QByteArrayView bytes)
{
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    }
    return true;
}

unsigned char folded(unsigned char byte)
{
    return byte >= 'A' && byte <= 'Z' ? byte | 0x20 : byte;
}

// The first eight bytes of a zero-ended key as a number that orders as the
// bytes do: most comparisons in a sort end there, without a look at the key.
std::uint64_t prefixOf(const char* key)
{
    std::uint64_t prefix = 0;
    int i = 0;
    for (; i < 8 && key[i] != '\0'; ++i)
        prefix = (prefix << 8) | static_cast<unsigned char>(key[i]);
    return prefix << (8 * (8 - i));
}

// Two keys whose prefixes are equal: a prefix with a zero byte holds the whole key.
int restOfKeys(const char* a, const char* b, std::uint64_t prefix)
{
    if ((prefix & 0xff) == 0)
        return 0;
    return std::strcmp(a + 8, b + 8);
}

// Sorts in parts on several threads and merges them: a million names sort in
// a fraction of the time of one thread. The calling thread takes a share of
// the work and notes its progress now and then (noteDiskProgress), so that a
// handler waiting for a reading of a big folder sees it is still going.
template <typename T, typename Before> void sortInParts(std::vector<T>& items, Before before)
{
    std::size_t compared = 0;
    const auto noting = [&](const T& a, const T& b) {
        if ((++compared & 0xffff) == 0)
            noteDiskProgress();
        return before(a, b);
    };
    constexpr std::size_t LeastPart = 8192;
    const std::size_t threads = std::min<std::size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
    const std::size_t parts = std::min(threads, items.size() / LeastPart);
    if (parts < 2) {
        std::sort(items.begin(), items.end(), noting);
        return;
    }
    std::vector<std::size_t> bounds;
    for (std::size_t i = 0; i <= parts; ++i)
        bounds.push_back(items.size() * i / parts);
    {
        std::vector<std::thread> workers;
        for (std::size_t i = 1; i < parts; ++i)
            workers.emplace_back([&, i] { std::sort(items.begin() + bounds[i], items.begin() + bounds[i + 1], before); });
        std::sort(items.begin(), items.begin() + bounds[1], noting);
        for (std::thread& worker : workers)
            worker.join();
    }
    // Pairs of sorted parts merged into a buffer, in rounds, until one is left.
    std::vector<T> buffer(items.size());
    while (bounds.size() > 2) {
        std::vector<std::size_t> merged { 0 };
        std::vector<std::thread> workers;
        for (std::size_t i = 0; i + 1 < bounds.size(); i += 2) {
            const std::size_t first = bounds[i];
            const std::size_t middle = bounds[i + 1];
            const std::size_t last = i + 2 < bounds.size() ? bounds[i + 2] : middle;
            merged.push_back(last);
            if (i == 0)
                continue; // the first pair is this thread's own
            workers.emplace_back([&, first, middle, last] {
                std::merge(items.begin() + first, items.begin() + middle, items.begin() + middle,
                    items.begin() + last, buffer.begin() + first, before);
            });
        }
        const std::size_t last = bounds.size() > 2 ? bounds[2] : bounds[1];
        std::merge(items.begin(), items.begin() + bounds[1], items.begin() + bounds[1], items.begin() + last,
            buffer.begin(), noting);
        for (std::thread& worker : workers)
            worker.join();
        items.swap(buffer);
        bounds = std::move(merged);
        noteDiskProgress();
    }
}
} // namespace

QByteArrayView NameList::name(qsizetype row) const
{
    const auto [block, at] = locate(row);
    return QByteArrayView(nameAt(m_blocks[block].rows[at]));
}

QString NameList::text(qsizetype row) const
{
    return displayName(name(row));
}

NameList::Row NameList::store(QByteArrayView name)
{
    Row row { std::uint32_t(m_names.size()), NoKey, 0 };
    m_names.append(name);
    m_names.append('\0');
    bool ascii = true;
    bool capitals = false;
    for (const char c : name) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        capitals = capitals || (c >= 'A' && c <= 'Z');
    }
    if (ascii && capitals) {
        row.key = std::uint32_t(m_keys.size());
        m_keys.resize(m_keys.size() + name.size() + 1);
        char* key = m_keys.data() + row.key;
        for (const char c : name)
            *key++ = char(folded(static_cast<unsigned char>(c)));
        *key = '\0';
    } else if (!ascii) {
        row.key = std::uint32_t(m_keys.size());
        m_keys.append(sortKey(name, displayName(name)));
        m_keys.append('\0');
    }
    row.prefix = prefixOf(keyAt(row));
    return row;
}

bool NameList::append(QByteArrayView name)
{
    if (m_names.size() + name.size() + 1 > MostBytes || m_keys.size() > MostBytes / 2)
        return false;
    m_unsorted.push_back(store(name));
    return true;
}

bool NameList::rowBefore(const Row& a, const Row& b) const
{
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix;
    const int byKey = restOfKeys(keyAt(a), keyAt(b), a.prefix);
    return byKey != 0 ? byKey < 0 : std::strcmp(nameAt(a), nameAt(b)) < 0;
}

void NameList::sort()
{
    std::vector<Row> rows = std::move(m_unsorted);
    m_unsorted = {};
    for (const Block& block : m_blocks)
        rows.insert(rows.end(), block.rows.begin(), block.rows.end());
    sortInParts(rows, [this](const Row& a, const Row& b) { return rowBefore(a, b); });
    m_blocks.clear();
    m_size = qsizetype(rows.size());
    // Blocks filled to three quarters leave room for rows to come.
    constexpr std::size_t Fill = BlockRows * 3 / 4;
    for (std::size_t at = 0; at < rows.size(); at += Fill) {
        const std::size_t end = std::min(rows.size(), at + Fill);
        m_blocks.push_back(Block { qsizetype(at), std::vector<Row>(rows.begin() + at, rows.begin() + end) });
    }
}

std::pair<std::size_t, std::size_t> NameList::locate(qsizetype row) const
{
    const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), row,
        [](qsizetype r, const Block& block) { return r < block.start; });
    const std::size_t block = std::size_t(after - m_blocks.begin()) - 1;
    return { block, std::size_t(row - m_blocks[block].start) };
}

int NameList::compare(const char* name, const char* key, const Row& row) const
{
    const std::uint64_t prefix = prefixOf(key);
    if (prefix != row.prefix)
        return prefix < row.prefix ? -1 : 1;
    const int byKey = restOfKeys(key, keyAt(row), prefix);
    return byKey != 0 ? byKey : std::strcmp(name, nameAt(row));
}

qsizetype NameList::lowerBound(QByteArrayView name) const
{
    const QByteArray bytes = name.toByteArray(); // zero-ended
    const QByteArray key = isAscii(name) ? bytes.toLower() : sortKey(name, displayName(name));
    const char* keyBytes = key.constData();
    // The first block whose last row does not sort before name, then the row in it.
    const auto block = std::partition_point(m_blocks.begin(), m_blocks.end(),
        [&](const Block& b) { return compare(bytes.constData(), keyBytes, b.rows.back()) > 0; });
    if (block == m_blocks.end())
        return m_size;
    const auto row = std::partition_point(block->rows.begin(), block->rows.end(),
        [&](const Row& r) { return compare(bytes.constData(), keyBytes, r) > 0; });
    return block->start + (row - block->rows.begin());
}

qsizetype NameList::rowOf(QByteArrayView name) const
{
    const qsizetype row = lowerBound(name);
    return row < m_size && this->name(row) == name ? row : -1;
}

void NameList::insert(qsizetype row, QByteArrayView name)
{
    if (m_names.size() + name.size() + 1 > MostBytes)
        compactIfWasteful();
    const Row stored = store(name);
    if (m_blocks.empty()) {
        m_blocks.push_back(Block { 0, { stored } });
        m_size = 1;
        return;
    }
    auto [block, at] = row == m_size ? std::pair { m_blocks.size() - 1, m_blocks.back().rows.size() } : locate(row);
    std::vector<Row>& rows = m_blocks[block].rows;
    rows.insert(rows.begin() + qsizetype(at), stored);
    ++m_size;
    if (rows.size() >= BlockRows) {
        // A full block is split in two halves.
        Block second { 0, std::vector<Row>(rows.begin() + qsizetype(rows.size() / 2), rows.end()) };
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
        std::vector<Row>& rows = m_blocks[block].rows;
        const std::size_t taken = std::min(rows.size() - at, std::size_t(count));
        for (std::size_t i = at; i < at + taken; ++i)
            m_wasted += qsizetype(std::strlen(nameAt(rows[i])) + 1);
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
    // The bytes of removed names are given back once they are half the block.
    if (m_wasted < 65536 || m_wasted * 2 < m_names.size())
        return;
    QByteArray names;
    QByteArray keys;
    names.reserve(m_names.size() - m_wasted);
    for (Block& block : m_blocks) {
        for (Row& row : block.rows) {
            const char* name = nameAt(row);
            const std::uint32_t at = std::uint32_t(names.size());
            names.append(name, qsizetype(std::strlen(name)) + 1);
            row.name = at;
            if (row.key != NoKey) {
                const char* key = m_keys.constData() + row.key;
                row.key = std::uint32_t(keys.size());
                keys.append(key, qsizetype(std::strlen(key)) + 1);
            }
        }
    }
    m_names = std::move(names);
    m_keys = std::move(keys);
    m_wasted = 0;
}

bool NameList::before(QByteArrayView a, QByteArrayView b)
{
    NameList pair;
    pair.append(a);
    pair.append(b);
    return pair.rowBefore(pair.m_unsorted[0], pair.m_unsorted[1]);
}
