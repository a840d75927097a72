/*
 * Turns the argument list into options to start with, or into a text and an exit status to end
 * with. Arguments are taken from left to right, and the first one that asks for help or the
 * version, or is wrong, ends the reading, so later ones have no effect. A failure carries its
 * reason followed by the usage text, with status 2.
 */
#include "app/StartOptions.h"

#include "util/FileOperation.h"

namespace {

QString usageText()
{
    return QStringLiteral("Usage: vemo-search [--criteria] [FOLDER]\n"
                          "Searches FOLDER (default /) for files by name and contents.\n"
                          "\n"
                          "  --criteria   show the criteria panel (size, dates, attributes, archives)\n"
                          "  --help       show this help and exit\n"
                          "  --version    show the version and exit\n");
}

StartCommand failure(const QString &why)
{
    return {std::nullopt, QStringLiteral("vemo-search: %1\n").arg(why) + usageText(), 2};
}

} // namespace

StartCommand ReadStartOptions(const QStringList &arguments)
{
    StartOptions options;
    bool onlyOperands = false;
    for (const QString &argument : arguments) {
        // After "--" everything is an operand, so "-- --help" searches a folder of that name. A
        // lone "-" counts as an operand too.
        if (!onlyOperands && argument == u"--")
            onlyOperands = true;
        else if (!onlyOperands && argument == u"--help")
            return {std::nullopt, usageText(), 0};
        else if (!onlyOperands && argument == u"--version")
            return {std::nullopt, QStringLiteral("vemo-search " VEMO_VERSION "\n"), 0};
        else if (!onlyOperands && argument == u"--criteria")
            options.criteria = true;
        else if (!onlyOperands && argument.startsWith(u'-') && argument.size() > 1)
            return failure(QStringLiteral("unknown option %1").arg(argument));
        else if (!options.folder.isEmpty())
            return failure(QStringLiteral("only one folder can be given"));
        else if (argument.isEmpty())
            return failure(QStringLiteral("the folder is empty"));
        else
            options.folder = FileOperation::AddBackslash(argument);
    }
    // An empty folder here means that none was given, since an empty argument has already failed.
    return {options, {}, 0};
}
