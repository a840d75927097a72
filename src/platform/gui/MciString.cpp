/*
 * Runs text commands on video devices: a command is split into words, the first word picks the
 * handler, and an error code with an optional text comes back. open creates an AviDevice and
 * enters it in a table under its alias, where later commands find it until close deletes it. The
 * table is shared by the whole process and has no lock, and the devices own widgets, so calls
 * belong on the GUI thread.
 */
#include "platform/gui/MciString.h"

#include <map>
#include <optional>

#include <QPointer>
#include <QCoreApplication>
#include <QStringList>
#include <QWidget>

#include "platform/PathCodec.h"
#include "platform/gui/AviDevice.h"
#include "platform/gui/VideoFileInfo.h"
#include "platform/gui/WindowHandles.h"

namespace platform {
namespace {

// Open devices by alias, compared without case as the media system does.
std::map<QString, QPointer<AviDevice>> &devices()
{
    // The application may delete a device first; its QPointer then turns null instead of dangling.
    static std::map<QString, QPointer<AviDevice>> table;
    return table;
}

QString aliasKey(const QString &alias) { return alias.toCaseFolded(); }

AviDevice *deviceNamed(const QString &alias)
{
    // Null stands for an unknown alias and for an entry whose device is gone, so such an alias can
    // be opened again.
    const auto found = devices().find(aliasKey(alias));
    return found == devices().end() ? nullptr : found->second.data();
}

// Words split at blanks; "..." is one word and "" inside it one quote.
std::optional<QStringList> splitWords(const QString &command)
{
    // For example, open "a ""b"".avi" alias v gives four words: open, a "b".avi, alias and v.
    QStringList words;
    qsizetype at = 0;
    const qsizetype end = command.size();
    while (true) {
        while (at < end && (command[at] == u' ' || command[at] == u'\t'))
            ++at;
        // Checked after the blanks, so trailing ones add no empty word and a blank command gives
        // an empty list.
        if (at == end)
            return words;
        QString word;
        if (command[at] == u'"') {
            ++at;
            while (true) {
                if (at == end)
                    return std::nullopt;
                if (command[at] == u'"') {
                    // Looking one character ahead tells a doubled quote from the closing one; the
                    // bound comes first because the closing quote may be the last character.
                    if (at + 1 < end && command[at + 1] == u'"') {
                        word += u'"';
                        at += 2;
                        continue;
                    }
                    // The word ends here even when no blank follows: "a"b gives a and b.
                    ++at;
                    break;
                }
                word += command[at++];
            }
        } else {
            // A quote inside a bare word is an ordinary character.
            while (at < end && command[at] != u' ' && command[at] != u'\t')
                word += command[at++];
        }
        words.append(word);
    }
}

bool is(const QString &word, const char *keyword) { return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0; }

// A trailing "wait" changes nothing: every command is done when it returns.
void dropWait(QStringList &words)
{
    if (!words.isEmpty() && is(words.last(), "wait"))
        words.removeLast();
}

std::optional<qint64> integerOf(const QString &word)
{
    bool ok = false;
    // Base 10 is fixed, so 010 is ten and 0x10 is refused.
    const qint64 value = word.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// Code 0 means success; text is filled only by status.
struct Reply {
    MCIERROR code = 0;
    QString text;
};

struct OpenRequest {
    QString path;
    QString alias;
    // Unset means a window of its own; a given 0 is a different case, which open refuses.
    std::optional<qint64> parent;
};

Reply parseOpen(const QStringList &words, OpenRequest &request)
{
    if (words.size() < 2)
        return {MCIERR_MISSING_PARAMETER, {}};
    request.path = words[1];
    // Without an alias option the path as written serves as the alias.
    request.alias = words[1];
    // Options are keyword and value pairs: in "open a.avi alias v parent 12" the keywords stand at
    // 2 and 4. When one is repeated, the last value wins.
    for (qsizetype i = 2; i < words.size(); i += 2) {
        const QString &keyword = words[i];
        if (!is(keyword, "type") && !is(keyword, "alias") && !is(keyword, "parent") && !is(keyword, "style"))
            return {MCIERR_UNRECOGNIZED_KEYWORD, {}};
        if (i + 1 >= words.size())
            return {MCIERR_MISSING_PARAMETER, {}};
        const QString &value = words[i + 1];
        if (is(keyword, "type") && !is(value, "AVIVideo"))
            return {MCIERR_INVALID_DEVICE_NAME, {}};
        if (is(keyword, "alias"))
            request.alias = value;
        if (is(keyword, "parent") || is(keyword, "style")) {
            const auto number = integerOf(value);
            if (!number)
                return {MCIERR_BAD_INTEGER, {}};
            if (is(keyword, "parent"))
                request.parent = *number;
        }
    }
    return {};
}

Reply open(const QStringList &words)
{
    OpenRequest request;
    if (const Reply parsed = parseOpen(words, request); parsed.code)
        return parsed;
    if (deviceNamed(request.alias))
        return {MCIERR_DUPLICATE_ALIAS, {}};
    QWidget *parent = nullptr;
    if (request.parent) {
        // A negative number must not reach the unsigned cast, where it would become a huge handle.
        parent = *request.parent > 0 ? widgetOfHandle(quintptr(*request.parent)) : nullptr;
        if (!parent)
            return {MCIERR_CREATEWINDOW, {}};
    }
    auto file = openRegularFile(request.path);
    if (!file)
        return {MCIERR_FILE_NOT_FOUND, {}};
    // Read through the open descriptor, so that the frame data and the playback concern the same
    // file even if the path is renamed or replaced meanwhile.
    const auto info = readVideoFileInfo(QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(file->descriptor()));
    if (!info)
        return {MCIERR_INVALID_FILE, {}};
    auto *device = new AviDevice(std::move(*file), *info, parent);
    // Owned by the application, so that it goes before the media system.
    device->setParent(QCoreApplication::instance());
    // Assignment also replaces a leftover entry whose device is gone.
    devices()[aliasKey(request.alias)] = device;
    return {};
}

Reply close(const QStringList &words)
{
    if (words.size() != 2)
        return {words.size() < 2 ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD, {}};
    const auto found = devices().find(aliasKey(words[1]));
    if (found == devices().end())
        return {MCIERR_INVALID_DEVICE_NAME, {}};
    // For a device already gone this deletes null, which does nothing, and the alias is still
    // freed.
    delete found->second.data();
    devices().erase(found);
    return {};
}

Reply put(AviDevice &device, const QStringList &words)
{
    // The full form is "put v window at 10 20 320 240": eight words, with x, y, width and height
    // at 4 to 7.
    if (words.size() != 8 || !is(words[2], "window") || !is(words[3], "at"))
        return {MCIERR_UNRECOGNIZED_KEYWORD, {}};
    qint64 numbers[4];
    for (int i = 0; i < 4; ++i) {
        const auto number = integerOf(words[4 + i]);
        if (!number)
            return {MCIERR_BAD_INTEGER, {}};
        numbers[i] = *number;
    }
    // The bound of 1048576 makes the casts to int lossless and keeps sums such as x + width far
    // from overflow.
    constexpr qint64 limit = 1 << 20;
    for (const qint64 n : numbers)
        if (n < -limit || n > limit)
            return {MCIERR_OUTOFRANGE, {}};
    // A position may be negative, a size may not; zero passes.
    if (numbers[2] < 0 || numbers[3] < 0)
        return {MCIERR_OUTOFRANGE, {}};
    device.placeWindow(QRect(int(numbers[0]), int(numbers[1]), int(numbers[2]), int(numbers[3])));
    return {};
}

Reply seek(AviDevice &device, const QStringList &words)
{
    // The target is a word, start or end; a frame number is refused as an unknown keyword.
    if (words.size() != 4 || !is(words[2], "to"))
        return {words.size() < 4 ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD, {}};
    if (is(words[3], "start"))
        device.seekToFrame(0);
    else if (is(words[3], "end"))
        device.seekToFrame(device.length());
    else
        return {MCIERR_UNRECOGNIZED_KEYWORD, {}};
    return {};
}

Reply status(const AviDevice &device, const QStringList &words)
{
    if (words.size() != 3)
        return {words.size() < 3 ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD, {}};
    if (is(words[2], "mode"))
        return {0, device.isPlaying() ? QStringLiteral("playing") : QStringLiteral("stopped")};
    if (is(words[2], "position"))
        return {0, QString::number(device.position())};
    if (is(words[2], "length"))
        return {0, QString::number(device.length())};
    return {MCIERR_UNRECOGNIZED_KEYWORD, {}};
}

// Commands on an open device, named by its alias in the second word.
Reply onDevice(const QStringList &words)
{
    const QString &verb = words[0];
    // The verb is checked before the alias, so an unknown verb gives its own error even when it
    // stands alone.
    if (!is(verb, "play") && !is(verb, "stop") && !is(verb, "seek") && !is(verb, "put") && !is(verb, "status"))
        return {MCIERR_UNRECOGNIZED_COMMAND, {}};
    if (words.size() < 2)
        return {MCIERR_MISSING_PARAMETER, {}};
    AviDevice *device = deviceNamed(words[1]);
    if (!device)
        return {MCIERR_INVALID_DEVICE_NAME, {}};
    if (is(verb, "play") || is(verb, "stop")) {
        if (words.size() != 2)
            return {MCIERR_UNRECOGNIZED_KEYWORD, {}};
        is(verb, "play") ? device->play() : device->stop();
        return {};
    }
    if (is(verb, "seek"))
        return seek(*device, words);
    if (is(verb, "put"))
        return put(*device, words);
    return status(*device, words);
}

Reply run(const QString &command)
{
    auto words = splitWords(command);
    if (!words)
        return {MCIERR_NO_CLOSING_QUOTE, {}};
    if (words->isEmpty())
        return {MCIERR_MISSING_COMMAND_STRING, {}};
    // The handlers count words exactly: "play v wait" must shrink to two words to be accepted.
    dropWait(*words);
    if (is((*words)[0], "open"))
        return open(*words);
    if (is((*words)[0], "close"))
        return close(*words);
    return onDevice(*words);
}

} // namespace

MCIERROR mciSendString(const QString &command, QString *reply, int replyLength)
{
    // The command runs before the reply buffer is looked at, so its effect stands even when the
    // text cannot be returned.
    const Reply result = run(command);
    if (reply)
        reply->clear();
    if (result.code || result.text.isEmpty() || !reply || replyLength <= 0)
        return result.code;
    // One place is kept for a terminator: "playing" has 7 characters, so it fits a replyLength of
    // 8 but overflows 7, and reply then stays empty.
    if (result.text.size() > replyLength - 1)
        return MCIERR_PARAM_OVERFLOW;
    *reply = result.text;
    return 0;
}

QString mciQuotedPath(const QString &path)
{
    QString quoted = path;
    // Doubling matches splitWords, which turns each pair back into one quote: a"b becomes "a""b"
    // and is read as a"b again.
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace platform
