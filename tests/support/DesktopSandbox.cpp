// GIO first: Qt's headers define "signals", a name GIO's use.
#include <gio/gio.h>

#include "DesktopSandbox.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

namespace testsupport::DesktopSandbox {
namespace {

const char openerId[] = "vemo-test-opener.desktop";

// Writes the record under a temporary name and renames it, so a reader sees
// whole records only: the argument count on a line, the arguments, then what
// the open descriptors point to, each NUL-ended.
const char recorderScript[] =
    "#!/bin/sh\n"
    "r=\"$VEMO_OPENER_RECORDS/$$\"\n"
    "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done;\n"
    "  for f in /proc/$$/fd/*; do printf '%s\\0' \"$(readlink \"$f\")\"; done; } > \"$r.part\"\n"
    "mv \"$r.part\" \"$r.call\"\n";

const char tripwireScript[] =
    "#!/bin/sh\n"
    "printf '%s' \"$0 $*\" > \"$VEMO_TRIPWIRE_RECORDS/$$\"\n"
    "exit 1\n";

// Programs that open files with the desktop's programs, or are them.
const char *const tripwireNames[] = {
    "xdg-open",  "xdg-email", "gio",       "gvfs-open",  "gnome-open", "kde-open",     "kde-open5",
    "kioclient", "kioclient5", "kfmclient", "exo-open",   "mimeopen",   "run-mailcap",  "see",
    "sensible-browser", "x-www-browser", "www-browser", "nautilus", "dolphin", "nemo", "thunar",
    "pcmanfm",   "pcmanfm-qt", "caja",      "konqueror",  "gedit",      "mousepad"};

QTemporaryDir &root()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vemo-desktop-XXXXXX"));
    return dir;
}

QString at(const QString &relative)
{
    return root().filePath(relative);
}

void writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return;
    }
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList machineDataFolders()
{
    const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    return (dirs.isEmpty() ? QStringLiteral("/usr/local/share/:/usr/share/") : dirs).split(u':', Qt::SkipEmptyParts);
}

// Each data folder of the machine again, but without its desktop entries:
// the MIME database, icons and schemas stay, no machine program can be found.
QStringList dataFoldersWithoutApplications(const QStringList &machine)
{
    QStringList mirrored;
    for (qsizetype i = 0; i < machine.size(); ++i) {
        const QString mirror = at(QStringLiteral("share%1").arg(i));
        QDir().mkpath(mirror);
        const QDir source(machine[i]);
        for (const QString &name : source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
            if (name != QStringLiteral("applications"))
                QFile::link(source.filePath(name), mirror + u'/' + name);
        }
        mirrored << mirror;
    }
    return mirrored;
}

QByteArray defaultsForEveryType(const QStringList &machine)
{
    QSet<QByteArray> types{"x-scheme-handler/file", "inode/directory", "application/octet-stream"};
    for (const QString &folder : machine) {
        QFile list(folder + QStringLiteral("/mime/types"));
        if (list.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : list.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    types.insert(line.trimmed());
        }
    }
    QByteArray text = "[Default Applications]\n";
    for (const QByteArray &type : types)
        text += type + '=' + openerId + '\n';
    return text;
}

QByteArray &mimeApps()
{
    static QByteArray text;
    return text;
}

QString mimeAppsPath()
{
    return at(QStringLiteral("config/mimeapps.list"));
}

bool fileHandlerIs(bool present)
{
    GAppInfo *handler = g_app_info_get_default_for_uri_scheme("file");
    const bool found = handler != nullptr;
    if (handler)
        g_object_unref(handler);
    return found == present;
}

// GIO rereads the list when its folder changes; it learns of that from
// inotify, on a thread of its own.
void setMimeApps(const QByteArray &text, bool handlerPresent)
{
    writeFile(mimeAppsPath(), text);
    QDeadlineTimer patience(10000);
    while (!fileHandlerIs(handlerPresent) && !patience.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(fileHandlerIs(handlerPresent)) << "GIO did not take up " << mimeAppsPath().toStdString();
}

void installOpener()
{
    const QString recorder = at(QStringLiteral("opener/vemo-test-opener"));
    writeFile(recorder, recorderScript, true);
    writeFile(at(QStringLiteral("data/applications/") + QString::fromLatin1(openerId)),
              "[Desktop Entry]\nType=Application\nName=Recording opener\nNoDisplay=true\nExec=\""
                  + QFile::encodeName(recorder) + "\" %f\n");
    QDir().mkpath(at(QStringLiteral("records")));
}

void installTripwires()
{
    for (const char *name : tripwireNames)
        writeFile(at(QStringLiteral("bin/") + QString::fromLatin1(name)), tripwireScript, true);
    QDir().mkpath(at(QStringLiteral("tripwires")));
}

// A tripwire that went off fails the run it went off in.
class TripwireCheck : public ::testing::Environment {
public:
    void TearDown() override
    {
        const QDir records(at(QStringLiteral("tripwires")));
        for (const QString &name : records.entryList(QDir::Files)) {
            QFile record(records.filePath(name));
            record.open(QIODevice::ReadOnly);
            ADD_FAILURE() << "a test started a desktop program: " << record.readAll().toStdString();
        }
    }
};

} // namespace

void install()
{
    if (!root().isValid()) {
        ADD_FAILURE() << "no folder for the desktop sandbox";
        return;
    }
    const QStringList machine = machineDataFolders();
    installOpener();
    installTripwires();
    mimeApps() = defaultsForEveryType(machine);
    writeFile(mimeAppsPath(), mimeApps());

    qputenv("XDG_DATA_HOME", QFile::encodeName(at(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(at(QStringLiteral("config"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(dataFoldersWithoutApplications(machine).join(u':')));
    qputenv("PATH", QFile::encodeName(at(QStringLiteral("bin"))) + ':' + qgetenv("PATH"));
    qputenv("VEMO_OPENER_RECORDS", QFile::encodeName(recordsFolder()));
    qputenv("VEMO_TRIPWIRE_RECORDS", QFile::encodeName(at(QStringLiteral("tripwires"))));
    // No D-Bus activation of a desktop program, no portal.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(at(QStringLiteral("no-bus"))));
    qunsetenv("GTK_USE_PORTAL");
    // GIO keeps the folders it read first for the whole process: read them
    // now, so that nothing a test sets later moves them.
    g_get_user_config_dir();
    g_get_user_data_dir();
    g_get_system_data_dirs();
    ::testing::AddGlobalTestEnvironment(new TripwireCheck);
}

QString recordsFolder()
{
    return at(QStringLiteral("records"));
}

NothingOpens::NothingOpens()
{
    setMimeApps(QByteArray(), false);
}

NothingOpens::~NothingOpens()
{
    setMimeApps(mimeApps(), true);
}

} // namespace testsupport::DesktopSandbox
