#include "selectedpath.h"

QByteArray joinSelectedPath(const QByteArray& directory, const QByteArray& fileName)
{
    if (directory.endsWith('/'))
        return directory + fileName;
    return directory + '/' + fileName;
}
