#include "displaystart.h"

#include <QByteArray>
#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {
struct HeldMessage {
    QtMsgType type;
    std::string category;
    std::string file;
    std::string function;
    int line;
    QString text;
};

std::mutex heldLock;
std::vector<HeldMessage> held;
QtMessageHandler usualHandler = nullptr;
// The platform plugins Qt tried, from its messages, and those of them it did not find.
QStringList triedPlatforms;
QStringList missingPlatforms;

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// The name in Qt's 'Could not load the Qt platform plugin "xcb" ...'.
QString quotedPlatform(const QString& text)
{
    const qsizetype start = text.indexOf(u'"');
    const qsizetype end = start < 0 ? -1 : text.indexOf(u'"', start + 1);
    return end < 0 ? QString() : text.mid(start + 1, end - start - 1);
}

// The display that platform tried to reach, as the user would name it.
QString displayOf(const QString& platform, bool missing)
{
    if (platform == u"xcb") {
        const QString display = qEnvironmentVariable("DISPLAY");
        return display.isEmpty() ? QStringLiteral("an X display (DISPLAY is not set)")
                                 : QStringLiteral("the X display ") + quoted(display);
    }
    if (platform.startsWith(u"wayland")) {
        QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
        const bool set = !display.isEmpty();
        if (!set)
            display = QStringLiteral("wayland-0"); // where the Wayland library looks then
        const QString place = QStringLiteral("the Wayland display ") + quoted(display);
        if (missing)
            return place + QStringLiteral(" (Qt's Wayland support, qt6-wayland, is not installed)");
        return set ? place : place + QStringLiteral(" (WAYLAND_DISPLAY is not set)");
    }
    const QString place = QStringLiteral("the display of Qt's platform ") + quoted(platform);
    return missing ? place + QStringLiteral(", which is not installed") : place;
}

// The sentence said when none of platforms (in the order Qt tried them)
// could reach its display.
QString noDisplaySentence(const QStringList& platforms, const QStringList& missing)
{
    QStringList places;
    for (const QString& platform : platforms) {
        const QString place = displayOf(platform, missing.contains(platform));
        if (!places.contains(place))
            places.append(place);
    }
    return QStringLiteral("Verrowin needs a graphical display and could not reach ") + places.join(u" or ")
        + u'.';
}

// Hands the held messages to the usual handler, in their order, and holds no more.
void passOnHeldMessages()
{
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldLock);
        messages.swap(held);
        triedPlatforms.clear();
        missingPlatforms.clear();
    }
    for (const HeldMessage& message : messages) {
        const QMessageLogContext context(message.file.empty() ? nullptr : message.file.c_str(), message.line,
            message.function.empty() ? nullptr : message.function.c_str(), message.category.c_str());
        usualHandler(message.type, context, message.text);
    }
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        if (text.contains(u"platform plugin")) {
            const std::lock_guard lock(heldLock);
            QStringList platforms = triedPlatforms;
            if (platforms.isEmpty()) {
                const QString asked = qEnvironmentVariable("QT_QPA_PLATFORM");
                platforms = asked.isEmpty() ? QStringList { QStringLiteral("xcb") } : asked.split(u';');
            }
            const QByteArray sentence = noDisplaySentence(platforms, missingPlatforms).toLocal8Bit();
            std::fprintf(stderr, "%s\n", sentence.constData());
            std::fflush(stderr);
            std::_Exit(1); // in the middle of Qt's start-up: nothing of ours is there to be ended
        }
        passOnHeldMessages(); // any other end is Qt's to tell
        usualHandler(type, context, text);
        return;
    }
    const std::lock_guard lock(heldLock);
    const QByteArrayView category = context.category ? QByteArrayView(context.category) : QByteArrayView();
    if (category == "qt.qpa.plugin") {
        if (const QString name = quotedPlatform(text); !name.isEmpty()) {
            triedPlatforms.append(name);
            if (text.startsWith(u"Could not find"))
                missingPlatforms.append(name);
        }
    }
    held.push_back({ type, context.category ? context.category : "", context.file ? context.file : "",
        context.function ? context.function : "", context.line, text });
}
} // namespace

DisplayStart::DisplayStart()
{
    usualHandler = qInstallMessageHandler(holdMessage);
}

DisplayStart::~DisplayStart()
{
    qInstallMessageHandler(usualHandler);
    passOnHeldMessages();
}
