// vemo-find: the search window's search, without the window.
#include "FindOptions.h"
#include "ResultWriter.h"

#include <cstdio>

#include <QCoreApplication>

#include "platform/DirListing.h"
#include "platform/LocalTime.h"
#include "platform/PathCodec.h"
#include "search/ResultFilter.h"
#include "search/cFindFile.h"

namespace {

// Also the status after help or version text.
constexpr int exitListed = 0;
constexpr int exitNothingListed = 1;
// Covers a location that is missing or not a folder as well as a bad command line.
constexpr int exitBadUsage = 2;

// The search window's Find handler, writing rows instead of adding items.
class ListingEvents : public cFindFile::EntryEvents {
public:
    // Keeps references to options and writer, so both must outlive this object.
    ListingEvents(const FindOptions &options, ResultWriter &writer)
        : m_options(options), m_filter(options.criteria, options.containedText), m_writer(writer)
    {
    }

    void SearchPath(const cFindFile::SearchedPath &) override {}

    // Entries the filter refuses are neither written nor counted. With countOnly the rest are only
    // counted.
    void Find(const FoundEntry &entry) override
    {
        if (!m_filter.passes(entry))
            return;
        ++m_count;
        if (!m_options.countOnly)
            m_writer.write(entry);
    }

    qint64 count() const { return m_count; }

private:
    const FindOptions &m_options;
    ResultFilter m_filter;
    ResultWriter &m_writer;
    qint64 m_count = 0;
};

// Messages go here so that stdout carries nothing but results, help or version text.
void printToStderr(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stderr);
}

// Archive messages are two lines joined by CR LF; a terminal wants LF.
void printMessage(const QString &text, const QString &)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    printToStderr(lines + u'\n');
}

// Arguments in the lossless path form, so that a location whose name is not
// UTF-8 still leads back to its bytes on disk.
QStringList argumentsOf(int argc, char *argv[])
{
    // argv[0] is kept, because QCommandLineParser::parse takes the first entry for the program's
    // name and skips it.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(platform::decodePath(QByteArray(argv[i])));
    return arguments;
}

// Returns the message to print, or nothing when the folder can be searched. The message quotes
// location as the user gave it, while the test uses the path the finder made of it.
std::optional<QString> locationProblem(const QString &walkedPath, const QString &location)
{
    // Cuts the separator expected at the end: /data/ is tested as /data. A path of one character,
    // the root, stays whole, as cutting it would leave nothing.
    const QString folder = walkedPath.size() > 1 ? walkedPath.chopped(1) : walkedPath;
    switch (platform::pathKind(platform::encodePath(folder))) {
    case platform::PathKind::Missing: return QStringLiteral("vemo-find: %1: no such folder\n").arg(location);
    case platform::PathKind::Other: return QStringLiteral("vemo-find: %1: not a folder\n").arg(location);
    case platform::PathKind::Folder: break;
    }
    return std::nullopt;
}

// Sets up the finder, checks the location, searches, and turns the count into the exit status. The
// check needs setPath first, because it reads the finder's own path back, and it comes before
// Search so that a bad location puts no result on stdout.
int runSearch(const FindOptions &options)
{
    ResultWriter writer(stdout, {options.json, options.bytes});
    ListingEvents events(options, writer);
    // Declared after events, so it is destroyed before the object it reports to.
    cFindFile finder(events);
    finder.setMessageBox(printMessage);
    finder.setReadThreads(options.readThreads);
    finder.setContentTest(options.criteria, options.containedText);
    finder.setExcludedFolders(options.criteria.ExcludedFolders);
    finder.setKindsOnly(options.countOnly);
    finder.setCancel(false);
    finder.setPath(options.location);
    if (const auto problem = locationProblem(finder.Path(), options.location)) {
        printToStderr(*problem);
        return exitBadUsage;
    }
    finder.Search(0, options.searchSub, options.kinds);
    writer.flush();
    if (options.countOnly)
        std::printf("%lld\n", static_cast<long long>(events.count()));
    // Pushes out buffered results before the summary goes to stderr, so that on a shared terminal
    // the summary comes last.
    std::fflush(stdout);
    printToStderr(QStringLiteral("%1個見つかりました。\n").arg(events.count()));
    return events.count() > 0 ? exitListed : exitNothingListed;
}

} // namespace

int main(int argc, char *argv[])
{
    // Done before the command line is read, where the default date bounds take today's date in
    // local time.
    platform::pinLocalTimeZone();
    cFindFile::PrepareProcess(); // while the program has one thread
    QCoreApplication app(argc, argv);
    const ParsedCommandLine parsed = parseFindCommandLine(argumentsOf(argc, argv));
    // Errors are tested first; after that, empty options can only mean that help or version text
    // was asked for.
    if (!parsed.error.isEmpty()) {
        printToStderr(QStringLiteral("vemo-find: %1\n").arg(parsed.error));
        return exitBadUsage;
    }
    if (!parsed.options) {
        std::fputs(parsed.output.toUtf8().constData(), stdout);
        return exitListed;
    }
    // parsed lives until runSearch returns, which keeps the reference held by ListingEvents valid.
    return runSearch(*parsed.options);
}
