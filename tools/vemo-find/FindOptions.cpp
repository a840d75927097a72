/*
 * Turns the vemo-find command line into a FindOptions, or into help, version or error text.
 * parseFindCommandLine registers the options, lets QCommandLineParser split the arguments, deals
 * with help and version, and calls readOptions once two positional arguments are known to be
 * there. An OptionReader then converts and checks the values that need it, while plain switches
 * and texts come straight from the parser. A bad value does not stop the reading: it leaves a
 * message in the reader's error, and a message there makes the caller drop the whole FindOptions.
 */
#include "FindOptions.h"

#include <QCommandLineParser>
#include <QDate>
#include <QRegularExpression>

namespace {

// Both ends are allowed values.
struct Range { int low; int high; };

// A misspelt value is a usage error: nothing is searched for it.
struct OptionReader {
    const QCommandLineParser &parser;
    // Message for the first bad value, empty as long as none was found; readOptions hands it out
    // as the verdict on the whole command line.
    QString error;

    void fail(const QString &option, const QString &value)
    {
        // Later failures leave the first message alone. The two-argument arg() fills both places
        // in one pass, so a value that itself holds %1 or %2 is quoted as typed.
        if (error.isEmpty())
            error = QStringLiteral("invalid value for --%1: \"%2\"").arg(option, value);
    }

    // The fallback skips the range check, so it may lie outside the range to mark an unset option.
    // After fail() the result means nothing: it is 0 or the out-of-range number itself, and
    // callers need not test it because the recorded error voids all options.
    qint32 integer(const QString &option, Range range, qint32 fallback)
    {
        if (!parser.isSet(option))
            return fallback;
        bool ok = false;
        const QString value = parser.value(option);
        // Base 0 follows the C prefixes: 0x20 gives 32, 010 gives 8 and 10 gives 10. Text that is
        // no number, or one too big for an int, clears ok.
        const qint32 n = value.toInt(&ok, 0);
        if (!ok || n < range.low || n > range.high)
            fail(option, value);
        return n;
    }

    // One of a criterion's conditions by its number, 0 to last; 0 when unset.
    template <typename Condition>
    Condition mode(const QString &option, Condition last)
    {
        // The number of last closes the range, so last must be the highest condition. One added
        // after it is refused until the call in readOptions names it instead.
        return static_cast<Condition>(integer(option, {0, static_cast<int>(last)}, 0));
    }

    qint64 sizeBound(const QString &option)
    {
        if (!parser.isSet(option))
            return 0;
        // Group 1 is the number and group 2 the unit: "1.5 kb" gives 1.5 and kb, and "2." and ".5"
        // pass too. A sign, a comma or an exponent such as 1e3 does not match.
        static const QRegularExpression form(QStringLiteral("^\\s*(\\d+(?:\\.\\d*)?|\\.\\d+)\\s*([A-Za-z]*)\\s*$"));
        const QString value = parser.value(option);
        const QRegularExpressionMatch match = form.match(value);
        // Index into SizeUnits(). No unit means entry 0; an unknown one makes indexOf return -1,
        // the same as text that does not match, so one test below covers both. Upper-casing lets
        // kb find KB.
        const qsizetype unit = match.hasMatch()
            ? (match.captured(2).isEmpty() ? 0 : SizeUnits().indexOf(match.captured(2).toUpper()))
            : -1;
        if (unit < 0) {
            fail(option, value);
            return 0;
        }
        return SizeBoundFromText(match.captured(1), static_cast<int>(unit));
    }

    qint32 dateBound(const QString &option, const QDate &fallback)
    {
        QDate date = fallback;
        if (parser.isSet(option)) {
            const QString value = parser.value(option);
            // Month and day may have one digit, as in 2024/3/5. A day that does not exist, such as
            // 2024/2/30, gives an invalid date and so a usage error.
            date = QDate::fromString(value, QStringLiteral("yyyy/M/d"));
            if (!date.isValid())
                fail(option, value);
        }
        // The parts of an invalid date read as 0; the bound made from them is dropped with the
        // other options.
        return DateBoundFromDate(date.year(), date.month(), date.day());
    }

    // An unset option and a refused list both give a default TextEncodings; only the refused list
    // records an error.
    TextEncodings encodings()
    {
        if (!parser.isSet(QStringLiteral("encodings")))
            return {};
        const QString list = parser.value(QStringLiteral("encodings"));
        const std::optional<TextEncodings> encodings = TextEncodings::fromList(list);
        if (!encodings)
            fail(QStringLiteral("encodings"), list);
        return encodings.value_or(TextEncodings());
    }

    QStringList excludeGlobs()
    {
        // Holds one glob for each time the option was given, where value() would return just the
        // last.
        const QStringList globs = parser.values(QStringLiteral("exclude"));
        for (const QString &glob : globs) {
            if (glob.isEmpty())
                fail(QStringLiteral("exclude"), glob);
        }
        return globs;
    }

    qint32 archiveKinds()
    {
        static const QList<std::pair<QString, qint32>> names = {
            {QStringLiteral("lzh"), ArchiveKind::Lzh}, {QStringLiteral("zip"), ArchiveKind::Zip},
            {QStringLiteral("cab"), ArchiveKind::Cab}, {QStringLiteral("arj"), ArchiveKind::Arj},
            {QStringLiteral("tar"), ArchiveKind::Tar}, {QStringLiteral("rar"), ArchiveKind::Rar},
        };
        qint32 kinds = 0;
        if (!parser.isSet(QStringLiteral("archives")))
            return kinds;
        const QString list = parser.value(QStringLiteral("archives"));
        // Empty pieces are skipped and case and blanks around a word ignored, so "ZIP,, cab" gives
        // Zip and Cab. The bits are OR-ed, so repeating a word changes nothing.
        for (const QString &word : list.split(u',', Qt::SkipEmptyParts)) {
            const QString name = word.trimmed().toLower();
            if (name == u"all") {
                kinds |= ArchiveKind::AllArchives;
                continue;
            }
            // The message quotes the whole list, not the unknown word alone. The loop runs on, but
            // fail() keeps the first message.
            const auto known = std::find_if(names.begin(), names.end(), [&](const auto &n) { return n.first == name; });
            if (known == names.end())
                fail(QStringLiteral("archives"), list);
            else
                kinds |= known->second;
        }
        return kinds;
    }
};

// The long names here are repeated as strings in readOptions and must be changed in both places:
// the compiler cannot see a mismatch, and isSet() is simply false for a name the parser does not
// know.
void addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Lists the folders, files and archive entries below LOCATION whose names match PATTERN.\n"
        "One line per entry: name, folder, size, attributes, created, modified, accessed and\n"
        "archive kind, tab-separated (\\t, \\n, \\r, \\\\, and \\xHH or \\u00HH for every other\n"
        "control character inside a text). Exit status: 0 when something was listed, 1 when\n"
        "nothing was, 2 for bad usage or a missing location."));
    // Some help texts hold Japanese characters, so the literals are decoded as UTF-8.
    const auto value = [](const char *name) { return QString::fromUtf8(name); };
    // An entry that ends in a value name (LIST, N) takes an argument; one without is a switch.
    // Names paired in inner braces are aliases, so -r also makes isSet("sub") true.
    parser.addOptions({
        {{value("r"), value("sub")}, value("Search subfolders too.")},
        {value("no-plain"), value("Leave out folders and files on disk.")},
        {value("archives"), value("Search inside archives: any of lzh,zip,cab,arj,tar,rar, or all."), value("LIST")},
        {{value("c"), value("contains")}, value("List only files that contain TEXT."), value("TEXT")},
        {value("fold-width"),
         value("Full-width and half-width forms match (ＡＢＣ = ABC, ｶﾞ = ガ), in names and contents.")},
        {value("fold-kana"), value("Hiragana and katakana match (か = カ), in names and contents.")},
        {value("ignore-case"), value("Upper and lower case match in the contained text (names always do).")},
        {value("encodings"),
         value("Encodings contents are read in: any of utf8,cp932,eucjp,jis,utf16, or all (default utf8,cp932)."),
         value("LIST")},
        {value("archive-contents"),
         value("With -c, read the entries of the archives searched (see --archives) for TEXT too, and list those "
               "holding it.")},
        {value("exclude"),
         value("Do not enter folders matching GLOB: a folder name (.git, node_modules), or with a \"/\" a full path "
               "(/proc, */build). Repeatable."),
         value("GLOB")},
        {value("size-mode"), value("0 none, 1 between, 2 at most --size-max, 3 at least --size-min."), value("N")},
        {value("size-min"), value("Lower size bound: a number with an optional unit B, KB, MB or GB."), value("X")},
        {value("size-max"), value("Upper size bound, in the same form."), value("X")},
        {value("date-kind"), value("0 none, 1 created, 2 modified, 3 accessed."), value("N")},
        {value("date-mode"), value("0 between, 1 on or after --date-from, 2 on or before --date-to."), value("N")},
        {value("date-from"), value("Lower date bound (default today)."), value("YYYY/MM/DD")},
        {value("date-to"), value("Upper date bound (default today)."), value("YYYY/MM/DD")},
        {value("attr-mode"), value("Attribute test, 0 to 6."), value("N")},
        {value("attr-mask"), value("Attribute bits for --attr-mode."), value("N")},
        {value("bytes"), value("Write the byte count instead of the size text.")},
        {value("count"), value("Write only the number of entries listed.")},
        {value("json"), value("Write one JSON object per line.")},
        {value("threads"), value("Threads that read folders; 1 walks on one thread (default: as suits the machine)."), value("N")},
    });
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(value("PATTERN"), value("Name pattern: * ? # [list] [!list]."));
    parser.addPositionalArgument(value("LOCATION"), value("The folder to search."));
}

// Needs two positional arguments, since at(0) and at(1) must be in range. Bad values are met in
// the order of the reads below, not of the command line: "--archives foo --size-mode 9" reports
// size-mode.
FindOptions readOptions(const QCommandLineParser &parser, QString &error)
{
    OptionReader read{parser, {}};
    FindOptions options;
    SearchCriteria &c = options.criteria;
    // Taken once, so that both default date bounds are the same day even if midnight passes in
    // between.
    const QDate today = QDate::currentDate();
    c.NamePattern = parser.positionalArguments().at(0);
    c.SizeMode = read.mode(QStringLiteral("size-mode"), SizeCondition::AtLeast);
    c.SizeMin = read.sizeBound(QStringLiteral("size-min"));
    c.SizeMax = read.sizeBound(QStringLiteral("size-max"));
    c.DateKind = read.mode(QStringLiteral("date-kind"), DateField::Accessed);
    c.DateMode = read.mode(QStringLiteral("date-mode"), DateCondition::OnOrBefore);
    c.DateFrom = read.dateBound(QStringLiteral("date-from"), today);
    c.DateTo = read.dateBound(QStringLiteral("date-to"), today);
    c.AttributeMode = read.mode(QStringLiteral("attr-mode"), AttributeCondition::NotAny);
    c.AttributeMask = read.integer(QStringLiteral("attr-mask"), {0, std::numeric_limits<qint32>::max()}, 0);
    c.Matching.foldWidth = parser.isSet(QStringLiteral("fold-width"));
    c.Matching.foldKana = parser.isSet(QStringLiteral("fold-kana"));
    c.Matching.ignoreCase = parser.isSet(QStringLiteral("ignore-case"));
    c.Matching.encodings = read.encodings();
    c.ArchiveContents = parser.isSet(QStringLiteral("archive-contents"));
    c.ExcludedFolders = read.excludeGlobs();
    options.containedText = parser.value(QStringLiteral("contains"));
    options.location = parser.positionalArguments().at(1);
    options.searchSub = parser.isSet(QStringLiteral("sub"));
    // Plain is included unless --no-plain is set, and archive kinds are added to it: "--no-plain
    // --archives zip" leaves just Zip.
    options.kinds = (parser.isSet(QStringLiteral("no-plain")) ? 0 : ArchiveKind::Plain) | read.archiveKinds();
    options.bytes = parser.isSet(QStringLiteral("bytes"));
    options.countOnly = parser.isSet(QStringLiteral("count"));
    options.json = parser.isSet(QStringLiteral("json"));
    // The fallback 0 lies outside 1 to 64, so it can only mean that the option was not given; a
    // typed "--threads 0" is an error.
    options.readThreads = read.integer(QStringLiteral("threads"), {1, 64}, 0);
    error = read.error;
    return options;
}

} // namespace

ParsedCommandLine parseFindCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    ParsedCommandLine parsed;
    // parse(), unlike process(), neither prints nor exits, which lets help, version and errors go
    // back to the caller as text.
    if (!parser.parse(arguments)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    // Tested before the positional arguments are counted, so that --help works on its own.
    if (parser.isSet(QStringLiteral("help"))) {
        parsed.output = parser.helpText();
        return parsed;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parsed.output = QStringLiteral("vemo-find %1\n").arg(QStringLiteral(VEMO_VERSION));
        return parsed;
    }
    if (parser.positionalArguments().size() != 2) {
        parsed.error = QStringLiteral("expected PATTERN and LOCATION; see --help");
        return parsed;
    }
    QString error;
    FindOptions options = readOptions(parser, error);
    // Options are filled in only when every value was accepted; otherwise they stay empty and
    // error says why.
    if (error.isEmpty())
        parsed.options = std::move(options);
    else
        parsed.error = error;
    return parsed;
}
