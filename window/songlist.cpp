#include "songlist.h"

#include <QFile>
#include <array>

#ifdef Q_OS_UNIX
#include <QScopeGuard>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFileInfo>
#endif

namespace {

// A song list is a few kilobytes. The two bounds keep a stray large or
// binary file from stalling the start-up; the file itself is never changed.
// QPlainTextEdit's time to show a text grows with its size, and it lays out
// and paints a line whole on every repaint, so a very long line is split.
constexpr qint64 MaxBytes = 1024 * 1024; // the rest of a longer file is ignored
constexpr qsizetype MaxLineLength = 1024; // a longer line goes on in the next one

// Code page 437 as the OEM screen font draws it. The control bytes are
// glyphs there too, except the tab and the two line-break bytes, which stay
// what they are; NUL is drawn blank. Qt's "IBM437" codec (ICU) keeps the
// control bytes as controls and even swaps 0x1A, 0x1C and 0x7F among them,
// so the table is ours.
constexpr std::array<char16_t, 32> LowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 00  ☺☻♥♦♣♠•
    0x25D8, 0x0009, 0x000A, 0x2642, 0x2640, 0x000D, 0x266B, 0x263C, // 08 ◘  ♂♀ ♫☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 10 ►◄↕‼¶§▬↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, // 18 ↑↓→←∟↔▲▼
};
constexpr char16_t DeleteGlyph = 0x2302; // 7F ⌂
constexpr std::array<char16_t, 128> HighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80 Çüéâäàåç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88 êëèïîìÄÅ
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90 ÉæÆôöòûù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 98 ÿÖÜ¢£¥₧ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0 áíóúñÑªº
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8 ¿⌐¬½¼¡«»
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0 ░▒▓│┤╡╢╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8 ╕╣║╗╝╜╛┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0 └┴┬├─┼╞╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8 ╚╔╩╦╠═╬╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0 ╨╤╥╙╘╒╓╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8 ╪┘┌█▄▌▐▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x03BC, 0x03C4, // E0 αßΓπΣσμτ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // E8 ΦΘΩδ∞φε∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0 ≡±≥≤⌠⌡÷≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // F8 °∙·√ⁿ²■ (no-break space)
};

constexpr char16_t glyphOf(unsigned char byte)
{
    if (byte < 0x20)
        return LowGlyphs[byte];
    if (byte < 0x7F)
        return byte;
    if (byte == 0x7F)
        return DeleteGlyph;
    return HighGlyphs[byte - 0x80];
}

// The first maxBytes bytes of a regular file, or nothing.
std::optional<QByteArray> readHead(const QString& fileName, qint64 maxBytes)
{
#ifdef Q_OS_UNIX
    // Opened without blocking, so that a FIFO does not wait for a writer,
    // and then checked on the open file itself.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
#else
    if (!QFileInfo(fileName).isFile())
        return std::nullopt;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
#endif
    QByteArray bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QString> loadSongList(const QString& fileName)
{
    const std::optional<QByteArray> bytes = readHead(fileName, MaxBytes);
    if (!bytes)
        return std::nullopt;
    QString text;
    text.reserve(bytes->size());
    qsizetype lineLength = 0;
    for (const char byte : *bytes) {
        const char16_t glyph = glyphOf(static_cast<unsigned char>(byte));
        if (glyph == u'\r' || glyph == u'\n') {
            lineLength = 0;
        } else if (++lineLength > MaxLineLength) {
            text.append(QChar(u'\n'));
            lineLength = 1;
        }
        text.append(QChar(glyph));
    }
    return text;
}
