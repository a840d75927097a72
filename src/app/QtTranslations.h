#pragma once

// Qt's own texts (dialog buttons, standard dialogs) in Japanese, as the rest
// of the program's windows are, whatever the user's locale. False when the
// translations are not installed; Qt's English texts then stay.
bool InstallQtTranslations();
