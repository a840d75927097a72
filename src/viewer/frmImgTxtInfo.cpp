// The viewer's information panel: the file's icon, name and type.
#include "frmImgTxt.h"

#include <QLabel>
#include <QPainter>
#include <QStringEncoder>

#include "AssociatedIcon.h"
#include "FileOperation.h"
#include "FileTypeRegistry.h"

namespace {

// The class keys were read into a buffer of 80 bytes of the ANSI code page;
// a value that did not fit, its closing NUL included, read as nothing.
constexpr qsizetype RegistryBufferBytes = 80;

bool fitsRegistryBuffer(const QString &value)
{
    QStringEncoder cp932("CP932");
    const QByteArray bytes = cp932.encode(value);
    return bytes.size() + 1 <= RegistryBufferBytes;
}

// The icon at its natural size in the box's top-left corner, kept across
// repaints.
QPixmap iconBoxPicture(const QSize &box, const std::optional<QPixmap> &icon)
{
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
    const QString fileClass = ReadRegistryDefault(QStringLiteral(".") + FileOperation::GetExtension(name));
    const QString description = ReadRegistryDefault(fileClass);
    Label19->setText(description);
    Label19->setAccessibleName(description);
}

QString frmImgTxt::ReadRegistryDefault(const QString &keyName) const
{
    const std::optional<QString> value = platform::fileClassesDefault(keyName);
    if (!value || !fitsRegistryBuffer(*value))
        return QString();
    return value->left(value->indexOf(QChar(0)));
}
