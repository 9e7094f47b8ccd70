#pragma once

#include <QByteArray>
#include <QString>

// Joins the directory list's path and the file list's selected name with
// exactly one separator: a root ("/", "C:\"), whose path already ends in the
// separator, gets none added. With no name the result names the directory.
QString joinSelectedPath(const QString& directory, const QString& fileName);
// The same rule on the file system's bytes, which is what the window opens.
QByteArray joinSelectedPath(const QByteArray& directory, const QByteArray& fileName);
