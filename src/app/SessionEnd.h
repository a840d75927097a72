#pragma once

class QWidget;

// Closes the search window as its close box does when the desktop session
// ends or the program gets SIGTERM, SIGHUP or SIGINT, also in the middle of
// a search. Lasts as long as the window.
void CloseOnSessionEnd(QWidget &searchWindow);
