#include "drivelist.h"

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {}
QString DriveList::Drive() const { return QStringLiteral("/"); }
void DriveList::setDriveOf(const QString&) {}
QString DriveList::CurrentDirectoryOf(const QString& drive) const { return drive; }
void DriveList::rememberDirectory(const QString&) {}
void DriveList::refreshDrives() {}
