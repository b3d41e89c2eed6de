/*
 * Stands in for the user interface during a test: the constructor installs the object and the
 * destructor uninstalls it. Calls that show or open something are stored in public lists, and
 * questions take their replies from queues that the test fills beforehand. Progress values are
 * collected through a subscription that lasts from BeginProgress to EndProgress.
 */
#pragma once
#include "base/ProgressEvent.h"
#include "base/UserInterface.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace pivaro::testing {

// A UserInterface for tests: records what would be shown and answers the
// questions from a queue (No when the queue is empty). Installs itself.
class RecordingUserInterface : public UserInterface
{
public:
    struct Shown
    {
        QString message;
        QString trace;
        Level level;
        QString caption;
    };

    RecordingUserInterface() { UserInterface::Install(this); }
    ~RecordingUserInterface() override
    {
        // The progress callback captures this, so the subscription is cancelled before the object
        // goes away; uninstalling then leaves no pointer to it behind.
        EndProgress();
        UserInterface::Install(nullptr);
    }

    void ShowLogMessage(const QString& message, const QString& trace, Level level) override
    {
        shown.push_back({message, trace, level, QStringLiteral("pivaro - Message")});
    }
    void ShowMessage(const QString& text, Icon icon, const QString& caption) override
    {
        // Goes into the same list as log messages, with an empty trace and the icon translated to
        // a level, so the order between both kinds is kept.
        shown.push_back({text, QString(), LevelOf(icon), caption});
    }
    bool AskYesNo(const QString& text, Icon, const QString&) override
    {
        // Stored before the queue is looked at, so a question without a prepared answer is
        // recorded too.
        questions.append(text);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    Answer AskYesNoCancel(const QString& text, Icon, const QString& caption) override
    {
        questions.append(text);
        // Only this method stores captions, while both kinds of question share one list: after one
        // AskYesNo and one AskYesNoCancel, questions holds two entries and captions one, so their
        // indexes differ.
        captions.append(caption);
        if (choices.empty())
            return Answer::Cancel;
        const Answer answer = choices.front();
        choices.pop_front();
        return answer;
    }
    void BeginProgress(ProgressEvent& progress, StopRequest* stop = nullptr) override
    {
        progress_ = &progress;
        stopOffered = stop;
        progressBegun = true;
        // Values are appended and never cleared, so a second progress adds to those of the first.
        subscription_ = progress.Connect([this](const QString&, double value) { progressValues.push_back(value); });
    }
    void EndProgress() override
    {
        // Without a progress under way nothing happens: progressEnded stays false if none was
        // begun, and a second call has no effect.
        if (progress_) {
            subscription_.Cancel();
            progress_ = nullptr;
            progressEnded = true;
        }
    }
    void StartViewer(const QString& viewer, const QString& file) override
    {
        viewerStarts.append(viewer + QLatin1Char('|') + file);
    }
    void OpenDocument(const QString& file) override { documentsOpened.append(file); }

    void OpenFolder(const QString& folder) override { foldersOpened.append(folder); }

    bool ShowWindow(Window window) override
    {
        // Recorded even when the reply is false, so a test can see which window was asked for.
        windowsShown.push_back(window);
        return windowsAvailable;
    }

    std::vector<Shown> shown;
    QStringList questions;
    std::deque<bool> answers;
    // The answers to the Yes/No/Cancel questions (Cancel when empty), and their captions.
    std::deque<Answer> choices;
    QStringList captions;
    std::vector<double> progressValues;
    QStringList viewerStarts;
    QStringList documentsOpened;
    QStringList foldersOpened;
    bool progressBegun = false;
    StopRequest* stopOffered = nullptr;
    bool progressEnded = false;
    std::vector<Window> windowsShown;
    bool windowsAvailable = false; // answers as a console does unless a test says otherwise

private:
    // Not null while a progress is under way; EndProgress relies on this.
    ProgressEvent* progress_ = nullptr;
    Subscription subscription_;
};

} // namespace pivaro::testing
