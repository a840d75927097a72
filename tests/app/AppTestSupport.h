#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include "viewer/frmImgTxt.h"
#include "app/frmSearchParty.h"
#include "WaitUntil.h"

class QDialog;
class QLabel;
class QModelIndex;
class QLineEdit;
class QPushButton;
class QTreeView;

#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '{' << texts.join(QStringLiteral(" | ")).toStdString() << '}';
}

namespace apptest {

// Writes a file (folders made on the way) under root; the content's length is its size.
void writeFile(const QString &root, const QString &relativePath, const QByteArray &content = {});
void makeFolder(const QString &root, const QString &relativePath);
// folders × filesPerFolder files under root, named by pattern with the
// folder's number for %1 and the file's for %2, each holding content.
void writeFileGrid(const QString &root, int folders, int filesPerFolder, const QString &pattern,
                   const QByteArray &content = {});

// The work folders that copies of the program have in cache (names in
// cache/vemo-search/).
QStringList workFoldersIn(const QString &cache);

// While it lives, answers every modal message box that shows with OK and
// keeps what each said as "caption|text".
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer();
    const QStringList &answered() const { return m_answered; }
    QStringList take() { return std::exchange(m_answered, {}); }

private:
    QTimer m_timer;
    QStringList m_answered;
};

// The folder chooser while it shows, or null.
QDialog *shownFolderChooser();
// Walks the chooser's folder tree down to the folder, listing each level as
// the view would, and makes it current; an invalid index when it is not listed.
QModelIndex showFolderInChooser(QTreeView &tree, const QString &path);

// The user's settings file, $XDG_CONFIG_HOME/vemo-search/vemo-search.conf.
QString settingsFile();

// The search window and its viewer, shown on the offscreen platform, with
// the work folder inside a temporary cache folder.
class SearchWindowHarness {
public:
    // A first start has no settings; a later one reads what the earlier windows kept.
    enum class Start { First, Later };
    // A roomy window unless asked for the first layout, which a later start
    // leaves to the settings too.
    explicit SearchWindowHarness(bool firstLayout = false, const StartOptions &options = {},
                                 Start start = Start::First);
    ~SearchWindowHarness();

    frmSearchParty &window() { return *m_window; }
    frmImgTxt &viewer() { return *m_viewer; }
    QString cacheFolder() const { return m_cache.path(); }

    template <class Control> Control *control(const char *name) const
    {
        return m_window->findChild<Control *>(QString::fromLatin1(name));
    }
    QPushButton *button(const char *name) const;
    QLineEdit *textBox(const char *name) const;
    QTreeView *findList() const;
    QString panelText(int panel) const;

    // Types into a text box the way an input method commits, so Japanese
    // text arrives too; the box's old text is replaced.
    void typeInto(const char *name, const QString &text);
    void setLocation(const QString &folder) { typeInto("SearchPath", folder); }
    void tickSubfolders(bool on);
    // Clicks the start button; the whole search runs inside the click.
    void startSearch();

    // Every text the status panels showed, in order, as "1:text" or "2:text".
    const QStringList &statusHistory() const { return m_statusHistory; }

    int rowCount() const;
    QStringList rowTexts(int row) const; // seven texts, then the tag
    QStringList column(int column) const;
    // The row listing name in folder (the archive's path for an entry), or -1.
    int rowOf(const QString &name, const QString &folder) const;
    void clickRow(int row);
    void clickHeader(int column);

private:
    QTemporaryDir m_cache;
    QByteArray m_oldCache;
    std::unique_ptr<frmImgTxt> m_viewer;
    std::unique_ptr<frmSearchParty> m_window;
    QStringList m_statusHistory;
};

} // namespace apptest
