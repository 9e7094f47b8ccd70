#include "filelist.h"

FileList::FileList(QWidget* parent) : QListView(parent) {}
QString FileList::Path() const { return QStringLiteral("/"); }
bool FileList::setPath(const QString&) { return false; }
QString FileList::Pattern() const { return {}; }
void FileList::setPattern(const QString&) {}
QString FileList::FileName() const { return {}; }
void FileList::refresh() {}
