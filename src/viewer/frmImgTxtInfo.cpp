// The viewer's information panel: the file's icon, name and type.
#include "viewer/frmImgTxt.h"

#include <QLabel>
#include <QPainter>

#include "platform/gui/AssociatedIcon.h"
#include "util/FileOperation.h"
#include "platform/FileTypeRegistry.h"
#include "viewer/RegistryBuffer.h"

namespace {

// The icon at its natural size in the box's top-left corner, kept across
// repaints.
QPixmap iconBoxPicture(const QSize &box, const std::optional<QPixmap> &icon)
{
    // The picture always has the box's size: a larger icon is cut at the edges, and without an
    // icon it stays fully transparent.
    QPixmap picture(box);
    picture.fill(Qt::transparent);
    if (icon) {
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, *icon);
    }
    return picture;
}

} // namespace

void frmImgTxt::ShowFileInfo(const QString &path)
{
    picIcon->clear();
    const QString name = FileOperation::GetFileName(path);
    Label5->setText(name);
    Label5->setAccessibleName(name);
    picIcon->setPixmap(iconBoxPicture(picIcon->size(), platform::associatedIcon(path)));
    // Two lookups in a row: the default value under the dotted extension names the file class, and
    // the default value under that class is the description shown.
    const QString fileClass = ReadRegistryDefault(QStringLiteral(".") + FileOperation::GetExtension(name));
    const QString description = ReadRegistryDefault(fileClass);
    Label19->setText(description);
    Label19->setAccessibleName(description);
}

QString frmImgTxt::ReadRegistryDefault(const QString &keyName) const
{
    // A missing value and one too long for the buffer both read as empty.
    const std::optional<QString> value = platform::fileClassesDefault(keyName);
    if (!value || !fitsRegistryBuffer(*value))
        return QString();
    // Cuts at the first NUL; without one indexOf gives -1, for which left returns the whole
    // string.
    return value->left(value->indexOf(QChar(0)));
}
