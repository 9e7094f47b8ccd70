#include "selectedpath.h"

#include <QDir>

QString joinSelectedPath(const QString& directory, const QString& fileName)
{
    const QChar separator = QDir::separator();
    if (directory.endsWith(separator) || directory.endsWith(QLatin1Char('/')))
        return directory + fileName;
    return directory + separator + fileName;
}

QByteArray joinSelectedPath(const QByteArray& directory, const QByteArray& fileName)
{
    if (directory.endsWith('/'))
        return directory + fileName;
    return directory + '/' + fileName;
}
