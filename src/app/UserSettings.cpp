#include "app/UserSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Far more than the settings ever take: a larger file is not ours to read.
constexpr qint64 MaxFileBytes = 1024 * 1024;

// A FIFO or a device would block or never end; a folder cannot be read.
bool usableAsSettings(const QFileInfo &file)
{
    if (!file.exists())
        return !file.isSymLink();
    return file.isFile() && file.size() <= MaxFileBytes;
}

} // namespace

QString UserSettings::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/vemo-search/vemo-search.conf");
}

UserSettings::UserSettings(const QString &filePath)
{
    if (!usableAsSettings(QFileInfo(filePath)))
        return;
    m_file = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    // What did not parse is no setting; the next save writes a clean file.
    if (m_file->status() == QSettings::FormatError)
        m_file->clear();
}

UserSettings::~UserSettings() = default;

QVariant UserSettings::value(const QString &key) const
{
    return m_file ? m_file->value(key) : m_memory.value(key);
}

void UserSettings::setValue(const QString &key, const QVariant &value)
{
    if (m_file)
        m_file->setValue(key, value);
    else
        m_memory.insert(key, value);
}

void UserSettings::save()
{
    if (m_file)
        m_file->sync();
}
