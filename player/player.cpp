#include "player.h"

QString PlayerCommand(Player, const QString&) { return {}; } // TODO
QString PlayerProgramName(Player) { return {}; }
QString FindPlayer(Player) { return {}; }
bool StartPlayer(Player, const QString&) { return false; }
void SetProcessStarter(ProcessStarter) {}
