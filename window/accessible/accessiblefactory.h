#pragma once

// Makes Qt's accessibility use the program's own interfaces for the custom
// controls (the spinners, the logo's click area) and for the check boxes.
// Call it after the QApplication exists and before any of those controls is
// first asked for (Form1 does it first thing); calling it again does nothing.
void installAccessibleInterfaces();
