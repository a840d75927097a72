// GIO before any Qt header: Qt defines "signals", a name GIO's headers use.
#include <gio/gio.h>

#include "platform/DesktopOpen.h"

#include <memory>

namespace platform {
namespace {

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using FileHandle = std::unique_ptr<GFile, GObjectRelease>;

struct GCharRelease {
    void operator()(gchar *text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GCharRelease>;

FileHandle fileOf(const QByteArray &rawPath)
{
    // GFile resolves a relative path against the current folder.
    return FileHandle(g_file_new_for_path(rawPath.constData()));
}

} // namespace

QByteArray fileUri(const QByteArray &rawPath)
{
    const GText uri(g_file_get_uri(fileOf(rawPath).get()));
    return uri ? QByteArray(uri.get()) : QByteArray();
}

DesktopOpenResult openWithDesktop(const QByteArray &rawPath)
{
    if (rawPath.isEmpty() || rawPath.contains('\0'))
        return DesktopOpenResult::NothingOpensIt;
    const QByteArray uri = fileUri(rawPath);
    GError *error = nullptr;
    const bool started = g_app_info_launch_default_for_uri(uri.constData(), nullptr, &error);
    if (error)
        g_error_free(error);
    return started ? DesktopOpenResult::Started : DesktopOpenResult::NothingOpensIt;
}

} // namespace platform
