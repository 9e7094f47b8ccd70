#pragma once

#include <QByteArray>

// Joins the directory list's path and the file list's selected name, both
// the file system's bytes, with exactly one separator: a root ("/"), whose
// path already ends in the separator, gets none added. With no name the
// result names the directory.
QByteArray joinSelectedPath(const QByteArray& directory, const QByteArray& fileName);
