#include "fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <system_error>

QString installedFamily(std::initializer_list<const char*> wanted, const QString& otherwise)
{
    // The system's families are listed once: each QFontDatabase::hasFamily
    // lists them again.
    static const QStringList installed = QFontDatabase::families();
    for (const char* family : wanted) {
        if (installed.contains(QLatin1String(family), Qt::CaseInsensitive))
            return QLatin1String(family);
    }
    return otherwise;
}

QFont windowFont(bool bold)
{
    static const QString family = installedFamily(
        { "MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arimo", "DejaVu Sans" },
        QFont().family());
    QFont font(family);
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

QFont fittedFont(QFont font, const QStringList& texts, QSize room)
{
    constexpr qreal Step = 0.25;
    constexpr qreal Smallest = 5;
    const auto fits = [&](const QFont& candidate) {
        const QFontMetrics metrics(candidate);
        if (metrics.height() > room.height())
            return false;
        for (const QString& text : texts) {
            if (metrics.horizontalAdvance(text) >= room.width())
                return false;
        }
        return true;
    };
    while (!fits(font) && font.pointSizeF() - Step >= Smallest)
        font.setPointSizeF(font.pointSizeF() - Step);
    return font;
}

QFont songListFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QString terminal = installedFamily({ "Terminal" }, QString());
    if (!terminal.isEmpty())
        font.setFamily(terminal);
    font.setPointSize(9);
    return font;
}

std::jthread startFontList()
{
    try {
        return std::jthread([] { QFontDatabase::families(); });
    } catch (const std::system_error&) {
        return {};
    }
}
