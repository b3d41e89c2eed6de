#include "log/ConsoleUserInterface.h"

#include "app/Platform.h"
#include "log/ProgressEvent.h"

#include <QStringList>
#include <cmath>

namespace pivaro {

namespace {

QString LevelName(int level)
{
    switch (level) {
    case UserInterface::LevelInformation: return QStringLiteral("INFO");
    case UserInterface::LevelWarning: return QStringLiteral("ATTENTION");
    case UserInterface::LevelFatal: return QStringLiteral("ERREUR FATALE");
    default: return QStringLiteral("ERREUR");
    }
}

} // namespace

ConsoleUserInterface::ConsoleUserInterface(std::FILE* err, std::FILE* out)
    : err_(err), out_(out), errIsTerminal_(Platform::IsTerminal(err))
{
}

ConsoleUserInterface::~ConsoleUserInterface() { EndProgress(); }

void ConsoleUserInterface::WriteErr(const QString& text)
{
    if (progressLineShown_) {
        std::fputs("\n", err_);
        progressLineShown_ = false;
    }
    std::fputs(text.toLocal8Bit().constData(), err_);
    std::fflush(err_);
}

void ConsoleUserInterface::ShowLogMessage(const QString& message, const QString& trace, int level)
{
    QString text = QStringLiteral("pivaro: ") + LevelName(level) + QStringLiteral(" : ") + message + QLatin1Char('\n');
    if (!trace.isEmpty()) {
        QString lines = trace;
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (const QString& line : lines.split(QLatin1Char('\n')))
            text += QStringLiteral("    ") + line + QLatin1Char('\n');
    }
    WriteErr(text);
}

void ConsoleUserInterface::ShowMessage(const QString& text, Icon icon, const QString&)
{
    const int level = icon == Icon::Critical ? LevelError : icon == Icon::Warning ? LevelWarning : LevelInformation;
    ShowLogMessage(text, QString(), level);
}

bool ConsoleUserInterface::AskYesNo(const QString& text, Icon, const QString&)
{
    WriteErr(QStringLiteral("pivaro: ") + text + QStringLiteral(" -> Non (mode console)\n"));
    return false;
}

void ConsoleUserInterface::ShowProgressLine(const QString& title, double progress)
{
    if (!errIsTerminal_)
        return;
    const QString line = QStringLiteral("\r%1 %").arg(static_cast<int>(std::nearbyint(progress)), 3)
                         + (title.isEmpty() ? QString() : QStringLiteral("  ") + title);
    std::fputs((line + QStringLiteral("\x1b[K")).toLocal8Bit().constData(), err_);
    std::fflush(err_);
    progressLineShown_ = true;
}

void ConsoleUserInterface::BeginProgress(ProgressEvent& progress)
{
    EndProgress();
    progress_ = &progress;
    progressId_ = progress.Connect([this](const QString& title, double value) { ShowProgressLine(title, value); });
}

void ConsoleUserInterface::EndProgress()
{
    if (progress_) {
        progress_->Disconnect(progressId_);
        progress_ = nullptr;
    }
    if (progressLineShown_) {
        std::fputs("\n", err_);
        std::fflush(err_);
        progressLineShown_ = false;
    }
}

void ConsoleUserInterface::StartViewer(const QString&, const QString& file)
{
    std::fputs((file + QLatin1Char('\n')).toLocal8Bit().constData(), out_);
    std::fflush(out_);
}

} // namespace pivaro
