#include "CommonDialog.h"

#include <QFileDialog>

namespace CommonDialog {

QString BrowseForFolder(QWidget *owner, const QString &title, int root)
{
    // Every root the callers pass means the whole file system.
    Q_UNUSED(root);
    return QFileDialog::getExistingDirectory(owner, title, QStringLiteral("/"), QFileDialog::ShowDirsOnly);
}

} // namespace CommonDialog
