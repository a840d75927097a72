#pragma once

#include <optional>

#include <QString>
#include <QStringList>

// What vemo-search was started with. Without arguments the start-up is the
// plain one: "/" in the location box and the criteria panel hidden.
struct StartOptions {
    // A folder to search, ending with "/"; empty for the default location.
    QString folder;
    // Show the criteria panel under the search fields.
    bool criteria = false;
};

// The outcome of reading the command line: options to start with, or a text
// to print and the exit status to end with (--help, --version, bad usage).
struct StartCommand {
    std::optional<StartOptions> options;
    QString output;
    int exitStatus = 0;
};

// arguments are the program's arguments without the program name, decoded
// losslessly (see platform::decodePath).
StartCommand ReadStartOptions(const QStringList &arguments);
