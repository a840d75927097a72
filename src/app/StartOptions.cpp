/*
 * Turns the command line into a StartCommand without printing or exiting itself. The result holds
 * either options to start with, or a text and an exit status. Bad usage goes through failure,
 * which puts the reason above the help.
 */
#include "app/StartOptions.h"

#include <QCommandLineParser>

#include "util/FileOperation.h"

namespace {

const QString programName = QStringLiteral("vemo-search");

void addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Searches FOLDER (default /) for files by name and contents."));
    parser.addOption({QStringLiteral("criteria"),
                      QStringLiteral("Show the criteria panel (size, dates, attributes, archives).")});
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version and exit.")});
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("The folder to search."),
                                 QStringLiteral("[FOLDER]"));
}

// The parser names the program by the application's first argument, or by
// a placeholder before there is an application (--help needs no display).
QString helpText(const QCommandLineParser &parser)
{
    const QString text = parser.helpText();
    // Keeps everything from " [options]" on and puts the fixed name before it, giving "Usage:
    // vemo-search [options]" whatever name the parser used.
    return QStringLiteral("Usage: ") + programName + text.mid(text.indexOf(QStringLiteral(" [options]")));
}

StartCommand failure(const QCommandLineParser &parser, const QString &why)
{
    return {std::nullopt, QStringLiteral("%1: %2\n").arg(programName, why) + helpText(parser), 2};
}

} // namespace

StartCommand ReadStartOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    // parse() takes the first entry for the program name, so one is put in front; otherwise a lone
    // folder would be lost.
    if (!parser.parse(QStringList{programName} + arguments))
        return failure(parser, parser.errorText());
    // Checked before the folders, so --help with two folders still shows the help with status 0.
    if (parser.isSet(QStringLiteral("help")))
        return {std::nullopt, helpText(parser), 0};
    if (parser.isSet(QStringLiteral("version")))
        return {std::nullopt, QStringLiteral("%1 %2\n").arg(programName, QStringLiteral(VEMO_VERSION)), 0};
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1)
        return failure(parser, QStringLiteral("only one folder can be given"));
    StartOptions options;
    options.criteria = parser.isSet(QStringLiteral("criteria"));
    if (!folders.isEmpty()) {
        // An empty folder in StartOptions means the default location, so one given as empty is
        // refused instead of searching there.
        if (folders[0].isEmpty())
            return failure(parser, QStringLiteral("the folder is empty"));
        options.folder = FileOperation::AddBackslash(folders[0]);
    }
    return {options, {}, 0};
}
