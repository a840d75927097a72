/*
 * Each extraction becomes steps in a ResultSteps: the first runs the archive plugin, the second
 * reports how it went. The two share one Outcome, which the first fills with the result and the
 * plugin's messages and the second reads on the window's thread. Both Add and AddWholeLzh go
 * through addExtraction and differ in the call they make and in the path they hand to done.
 */
#include "app/EntryExtraction.h"

#include <memory>
#include <utility>
#include <vector>

#include "app/ProgramValues.h"
#include "app/ResultSteps.h"
#include "archive/ArchiverMessages.h"
#include "search/ResultItem.h"
#include "util/FileOperation.h"
#include "util/VemoModule.h"

namespace EntryExtraction {
namespace {

// Filled on the queue's thread, read on the window's once the job has run.
struct Outcome {
    Archiver::ExtractionResult result;
    std::vector<std::pair<QString, QString>> messages;
};

// The plugin runs off the window's thread, where no message box may be opened, so its messages are
// kept here in order for showMessages. The returned function shares ownership of the outcome.
Archiver::MessageFunction collectingInto(const std::shared_ptr<Outcome> &outcome)
{
    return [outcome](const QString &text, const QString &caption) { outcome->messages.emplace_back(text, caption); };
}

void showMessages(const Outcome &outcome, const Archiver::MessageFunction &messageBox)
{
    for (const auto &[text, caption] : outcome.messages)
        messageBox(text, caption);
}

// Why nothing came of it; empty when the archive module has said so itself.
QString failureOf(const Outcome &outcome, const QString &name)
{
    using Stage = Archiver::ExtractionResult::Stage;
    if (outcome.result.stage == Stage::Refused)
        return QString();
    // The flag tells a command that ran and failed, whose commandResult then counts, from one that
    // never got as far as running.
    return ArchiverMessages::ExtractionFailed(name, outcome.result.stage == Stage::Ran, outcome.result.commandResult);
}

void addExtraction(ResultSteps &steps, const QString &name, std::function<Archiver::ExtractionResult(const Archiver::MessageFunction &)> extract,
                   std::function<std::optional<QString>()> extracted, const Archiver::MessageFunction &messageBox, Done done)
{
    const QString workFolder = MainModule::WorkFolder();
    if (workFolder.isEmpty()) {
        // Without a work folder no extraction is added; the single step only hands the failure to
        // done.
        steps.add([done, name] { done(std::nullopt, ArchiverMessages::NoWorkFolder(name)); });
        return;
    }
    auto outcome = std::make_shared<Outcome>();
    steps.add([outcome, extract] { outcome->result = extract(collectingInto(outcome)); },
              [outcome, name, extracted, messageBox, done] {
                  // The messages come before done, so the user has read them when the caller acts
                  // on the result.
                  showMessages(*outcome, messageBox);
                  // The plugin's result decides: a copy left from an earlier extraction is never taken.
                  const std::optional<QString> path = outcome->result.succeeded() ? extracted() : std::nullopt;
                  // A plugin may report success and extracted still give no path; done then gets a
                  // failure text like any other.
                  done(path, path ? QString() : failureOf(*outcome, name));
              });
}

} // namespace

void Add(ResultSteps &steps, quintptr hwnd, const ResultItem &item, const Archiver::MessageFunction &messageBox,
         Done done)
{
    const QString workFolder = MainModule::WorkFolder();
    // Copies, since the lambdas run later, when the item behind the reference may have changed or
    // gone.
    const QString archive = item.text[1];
    const QString entry = item.text[0];
    addExtraction(
        steps, FileOperation::GetFileName(entry),
        [=](const Archiver::MessageFunction &collect) {
            return Archiver::ExtractEntry(hwnd, archive, entry, workFolder, collect);
        },
        // Only what the extraction could have written inside the work folder.
        [=] { return Archiver::ExtractedEntryPath(workFolder, entry); }, messageBox, std::move(done));
}

void AddWholeLzh(ResultSteps &steps, quintptr hwnd, const QString &archivePath,
                 const Archiver::MessageFunction &messageBox, Done done)
{
    const QString workFolder = MainModule::WorkFolder();
    addExtraction(
        steps, FileOperation::GetFileName(archivePath),
        [=](const Archiver::MessageFunction &collect) {
            // Emptied when the job runs, not when it is added. Paths handed to done by earlier
            // extractions lead nowhere from then on.
            VemoModule::DeleteFolder(workFolder);
            return Archiver::extractionWith(Archiver::Procedure::Lzh, hwnd, archivePath, workFolder,
                                            QStringLiteral("*.*"), collect);
        },
        [=] { return std::optional<QString>(workFolder); }, messageBox, std::move(done));
}

} // namespace EntryExtraction
