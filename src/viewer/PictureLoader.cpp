#include "viewer/PictureLoader.h"

#include <QBuffer>
#include <QImageReader>

#include "util/GetFile.h"
#include "viewer/IconMask.h"
#include "viewer/metafile/MetafilePlayer.h"
#include "util/VemoModule.h"

namespace PictureLoader {
namespace {

// Only the decoders of the listed kinds see the bytes, whatever the
// content looks like to the others.
bool isListedFormat(const QByteArray &format)
{
    static const QByteArrayList listed{"bmp", "dib", "ico", "cur", "jpeg", "jpg", "gif"};
    return listed.contains(format.toLower());
}

bool fitsLimit(const QSize &size)
{
    if (!size.isValid())
        return true; // the reader's own allocation limit still holds
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    return bytes <= qint64(MaxPictureMegabytes) * 1024 * 1024;
}

std::optional<QImage> readAs(QBuffer &buffer, const QByteArray &format)
{
    buffer.seek(0);
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(MaxPictureMegabytes);
    if (!reader.canRead() || !fitsLimit(reader.size()))
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

bool isMetafileExtension(const QString &extension)
{
    return extension == QStringLiteral("WMF") || extension == QStringLiteral("EMF");
}

// The picture that bytes hold, read as a metafile or as a raster picture.
std::optional<QImage> decodePicture(const QByteArray &bytes, bool isMetafile, std::stop_token stop)
{
    if (isMetafile)
        return metafile::render(bytes, std::move(stop));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (isListedFormat(format)) {
        if (std::optional<QImage> image = readAs(buffer, format)) {
            if (format == "ico")
                IconMask::applyFirstEntryMask(*image, bytes);
            return image;
        }
    }
    // A DIB without its file header is read only when named as such.
    return readAs(buffer, QByteArrayLiteral("dib"));
}

} // namespace

std::optional<QImage> LoadPicture(const QString &path, std::stop_token stop)
{
    const std::optional<QByteArray> bytes = VemoModule::ReadFileBytes(path, MaxFileBytes);
    if (!bytes || stop.stop_requested())
        return std::nullopt;
    return decodePicture(*bytes, IsMetafile(path), std::move(stop));
}

bool IsMetafile(const QString &path)
{
    return isMetafileExtension(GetFile::GetFileExtension(path));
}

} // namespace PictureLoader
