/*
 * A list widget whose path stays "/", as setPath refuses every change.
 */
#include "dirlist.h"

DirList::DirList(QWidget* parent) : QListWidget(parent) {}
QString DirList::Path() const { return QStringLiteral("/"); }
bool DirList::setPath(const QString&) { return false; }
