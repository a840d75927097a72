#pragma once

// Qt gives a top-level plain QWidget the role of a client area, so a screen
// reader would not list the program's windows as windows. Installed once;
// further calls do nothing. It also installs itself when the application
// object is made, so that a window shown first is covered as well.
void InstallWindowAccessibility();
