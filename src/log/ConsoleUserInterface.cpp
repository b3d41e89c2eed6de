/*
 * Shows messages, questions and progress as plain text on one stream and writes document and
 * folder paths to another. Messages and questions go through one writer, which knows from a shared
 * flag whether a progress line is still open and first moves below it. Progress arrives through a
 * subscription that lasts from the start of a progress to its end, or to the destructor.
 */
#include "log/ConsoleUserInterface.h"

#include "base/LibUtils.h"
#include "base/Platform.h"
#include "base/ProgressEvent.h"

#include <QStringList>
#include <cmath>

namespace pivaro {

namespace {

QString LevelName(UserInterface::Level level)
{
    switch (level) {
        case UserInterface::Level::Information: return QStringLiteral("INFO");
        case UserInterface::Level::Warning: return QStringLiteral("ATTENTION");
        case UserInterface::Level::Fatal: return QStringLiteral("ERREUR FATALE");
        // Leaves the switch for the return below, which also serves a value outside the
        // enumeration.
        case UserInterface::Level::Error: break;
    }
    return QStringLiteral("ERREUR");
}

} // namespace

ConsoleUserInterface::ConsoleUserInterface(std::FILE* err, std::FILE* out)
    : err_(err), out_(out), errIsTerminal_(Platform::IsTerminal(err))
{
}

// The progress handler captures `this`, so the subscription is cancelled before the object goes.
ConsoleUserInterface::~ConsoleUserInterface() { EndProgress(); }

void ConsoleUserInterface::WriteErr(const QString& text)
{
    // A message starts on a line of its own, below the progress line.
    const QString start = progressLineShown_ ? QStringLiteral("\n") : QString();
    progressLineShown_ = false;
    Platform::WriteText(err_, start + text);
}

void ConsoleUserInterface::ShowLogMessage(const QString& message, const QString& trace, Level level)
{
    QString text = QStringLiteral("pivaro: ") + LevelName(level) + QStringLiteral(" : ") + message + QLatin1Char('\n');
    if (!trace.isEmpty()) {
        QString lines = trace;
        // Line ends are made uniform before the split. Empty lines are kept, so a trace ending in
        // a line break adds a last line of four spaces.
        lines.replace(kCrLf, QStringLiteral("\n"));
        for (const QString& line : lines.split(QLatin1Char('\n')))
            text += QStringLiteral("    ") + line + QLatin1Char('\n');
    }
    WriteErr(text);
}

void ConsoleUserInterface::ShowMessage(const QString& text, Icon icon, const QString&)
{
    ShowLogMessage(text, QString(), LevelOf(icon));
}

bool ConsoleUserInterface::AskYesNo(const QString& text, Icon, const QString&)
{
    WriteErr(QStringLiteral("pivaro: ") + text + QStringLiteral(" -> Non (mode console)\n"));
    return false;
}

UserInterface::Answer ConsoleUserInterface::AskYesNoCancel(const QString& text, Icon, const QString&)
{
    WriteErr(QStringLiteral("pivaro: ") + text + QStringLiteral(" -> Annuler (mode console)\n"));
    return Answer::Cancel;
}

void ConsoleUserInterface::ShowProgressLine(const QString& title, double progress)
{
    if (!errIsTerminal_)
        return;
    // With 7.6 the line starts with "  8 %": the number is rounded and padded to three places, so
    // the title does not shift. The title is joined after arg(), which leaves any "%1" in it
    // alone.
    const QString line = QStringLiteral("\r%1 %").arg(static_cast<int>(std::nearbyint(progress)), 3)
                         + (title.isEmpty() ? QString() : QStringLiteral("  ") + title);
    // The escape sequence erases what a longer previous line left to the right.
    Platform::WriteText(err_, line + QStringLiteral("\x1b[K"));
    progressLineShown_ = true;
}

void ConsoleUserInterface::BeginProgress(ProgressEvent& progress, StopRequest*)
{
    // Ends a progress still under way, so that one subscription at most feeds the line.
    EndProgress();
    progressSubscription_ =
        progress.Connect([this](const QString& title, double value) { ShowProgressLine(title, value); });
}

void ConsoleUserInterface::EndProgress()
{
    progressSubscription_.Cancel();
    // With the flag set, an empty text writes just the line feed; a second call writes nothing.
    if (progressLineShown_)
        WriteErr(QString()); // ends the progress line
}

bool ConsoleUserInterface::ShowWindow(Window) { return false; }

void ConsoleUserInterface::StartViewer(const QString&, const QString& file) { OpenDocument(file); }

void ConsoleUserInterface::OpenDocument(const QString& file) { Platform::WriteText(out_, file + QLatin1Char('\n')); }

void ConsoleUserInterface::OpenFolder(const QString& folder) { Platform::WriteText(out_, folder + QLatin1Char('\n')); }

} // namespace pivaro
