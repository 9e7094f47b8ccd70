#pragma once

// Makes Qt's accessibility use the program's own interfaces for the custom
// controls (the spinners, the logo's click area), the check boxes, the
// drop-down lists, the song list's text box, the labels that hold links (the
// About box's home page) and the main window.
// Call it after the QApplication exists and before any of those controls is
// first asked for (Form1 does it first thing); calling it again does nothing.
void installAccessibleInterfaces();
