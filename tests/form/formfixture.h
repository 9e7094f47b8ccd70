#pragma once

// Helpers shared by the window tests: sound file fixtures and a way to reach
// the window's controls by name.

#include "../support/doubleclick.h"
#include "form1.h"

#include <QAbstractItemView>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// A fresh temporary directory that is the working directory, where the
// window starts and looks for its song list, while the object lives. It
// stands one level inside a private folder, so that what other programs do
// in the system's temporary folder does not reach the window's watch of the
// folder above its own.
class StartDirectory {
public:
    StartDirectory()
        : m_previous(QDir::currentPath())
    {
        m_path = m_dir.filePath(QStringLiteral("start"));
        m_entered = m_dir.isValid() && QDir().mkdir(m_path) && QDir::setCurrent(m_path);
    }
    ~StartDirectory() { QDir::setCurrent(m_previous); }
    StartDirectory(const StartDirectory&) = delete;
    StartDirectory& operator=(const StartDirectory&) = delete;

    bool isValid() const { return m_entered; }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return QDir(m_path).filePath(name); }

private:
    QString m_previous;
    QTemporaryDir m_dir;
    QString m_path;
    bool m_entered = false;
};

// A sound file of size bytes (zero-filled, tail patterned so that stray
// writes show) with a version digit, a length and a title at the offset the
// digit implies (48 for '1'/'2', 78 for '3', none for others).
inline QByteArray spcBytes(char digit, qint16 seconds, const QByteArray& title = {}, int size = 66048)
{
    QByteArray bytes(size, '\0');
    for (int i = 256; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7);
    const QByteArray signature = QByteArrayLiteral("SNES-SPC700 Sound File Data v0.30");
    bytes.replace(0, signature.size(), signature);
    bytes[31] = digit;
    const int titleOffset = digit == '3' ? 78 : (digit == '1' || digit == '2') ? 48 : -1;
    if (titleOffset >= 0)
        bytes.replace(titleOffset, qMin<int>(title.size(), 20), title.left(20));
    bytes[169] = static_cast<char>(static_cast<quint16>(seconds) & 0xFF);
    bytes[170] = static_cast<char>(static_cast<quint16>(seconds) >> 8);
    bytes[171] = static_cast<char>(0x5A);
    bytes[172] = static_cast<char>(0xAA);
    bytes[175] = static_cast<char>(0xBB);
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template <typename T> T* control(const Form1& form, const char* name)
{
    auto* control = form.findChild<T*>(QLatin1String(name));
    if (!control)
        qFatal("no control %s", name);
    return control;
}

// Clicks the entry of a list view whose text is name, or double-clicks it;
// false when not listed.
inline bool clickEntry(QAbstractItemView* view, const QString& name, bool twice = false)
{
    const auto matches
        = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    if (matches.isEmpty())
        return false;
    view->scrollTo(matches.first());
    const QPoint centre = view->visualRect(matches.first()).center();
    if (twice)
        doubleClick(view->viewport(), centre);
    else
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    return true;
}

// Clicks the window at a point of its client area, on whatever control lies there.
inline void clickAt(QWidget& window, QPoint point)
{
    QWidget* target = window.childAt(point);
    if (!target)
        target = &window;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, point));
}
