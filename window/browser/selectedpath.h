#pragma once

#include <QString>

// Joins the directory list's path and the file list's selected name with
// exactly one separator: a root ("/", "C:\"), whose path already ends in the
// separator, gets none added. With no name the result names the directory.
QString joinSelectedPath(const QString& directory, const QString& fileName);
