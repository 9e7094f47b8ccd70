/*
 * Leaves the joining, separator included, to childPath.
 */
#include "selectedpath.h"

#include "dirscan.h"

QByteArray joinSelectedPath(const QByteArray& directory, const QByteArray& fileName)
{
    return childPath(directory, fileName);
}
