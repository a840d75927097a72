#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class QSettings;

// The user's choices kept between runs: QSettings' INI form in
// $XDG_CONFIG_HOME/vemo-search/vemo-search.conf (~/.config/... when that is
// unset). A file that does not read as settings starts with the defaults
// and is written anew; one that is no regular file or larger than settings
// grow is left alone, and one that cannot be written keeps this run's
// choices to this run. The user is told of none of it: the program works
// the same without its settings.
class UserSettings {
public:
    static QString defaultFilePath();

    explicit UserSettings(const QString &filePath = defaultFilePath());
    ~UserSettings();
    UserSettings(const UserSettings &) = delete;
    UserSettings &operator=(const UserSettings &) = delete;

    // Invalid where nothing is kept under the key. Values come as the file
    // has them: their readers check them.
    QVariant value(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    // Writes the file now, when it can be written.
    void save();

private:
    std::unique_ptr<QSettings> m_file;
    // Where no file is used.
    QVariantMap m_memory;
};
