#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QHeaderView;
class QLineEdit;
class QWidget;
class TextHistory;
class UserSettings;

// What outlives the run: windows' places, the list's columns, the texts and
// histories of the boxes, and any option that joins with one line:
//     remembered.remember(QStringLiteral("search/subfolders"), ChkSearchSub);
// Each is restored at once from the settings when they hold a value that
// fits it (anything else leaves it as it was made), and written back by
// store().
class RememberedSettings {
public:
    explicit RememberedSettings(UserSettings &settings);

    void remember(const QString &key, QCheckBox *box);
    // The chosen entry, by its index.
    void remember(const QString &key, QComboBox *box);
    void remember(const QString &key, QLineEdit *box);
    void remember(const QString &key, TextHistory *history);
    // Place and size, and whether maximized.
    void rememberPlace(const QString &key, QWidget *window);
    // Widths and the order the user dragged the columns into.
    void rememberColumns(const QString &key, QHeaderView *header);
    // Anything else: read gives what to keep; restore takes a kept value,
    // which it checks.
    void remember(const QString &key, std::function<QVariant()> read, std::function<void(const QVariant &)> restore);

    // Writes what each holds now into the settings, and saves them.
    void store();

private:
    struct Entry {
        QString key;
        std::function<QVariant()> read;
    };

    UserSettings &m_settings;
    std::vector<Entry> m_entries;
};
