#pragma once

#include <QString>

class QWidget;

namespace CommonDialog {

// Lets the user pick a folder in a modal dialog owned by owner, starting at
// the root; the folder's full path, or the empty text when cancelled.
QString BrowseForFolder(QWidget *owner, const QString &title, int root);

} // namespace CommonDialog
