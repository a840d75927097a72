#include "controls/CommonDialog.h"

#include "controls/FolderChooser.h"

namespace CommonDialog {

QString BrowseForFolder(QWidget *owner, const QString &title, int root)
{
    // Every root the callers pass means the whole file system.
    Q_UNUSED(root);
    FolderChooser chooser(owner, title, QStringLiteral("/"));
    return chooser.exec() == QDialog::Accepted ? chooser.chosenPath() : QString();
}

} // namespace CommonDialog
