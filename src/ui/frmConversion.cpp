#include "ui/frmConversion.h"

#include "app/ConversionRun.h"
#include "app/Parameters.h"
#include "app/PivaroConverter.h"
#include "base/LibErrors.h"
#include "base/UserInterface.h"
#include "log/ReportFiles.h"
#include "ui/AdministrationLauncher.h"
#include "ui/ButtonKeys.h"
#include "ui/ConversionResults.h"
#include "ui/FolderBrowser.h"
#include "ui/FormLayout.h"
#include "ui/LinkLabel.h"
#include "ui/UiIcons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <exception>
#include <memory>

namespace pivaro {

namespace {

const QString kCaption = QStringLiteral("Convertir");
// Design places that the results of a run push down.
constexpr int kLogTop = 1800;
constexpr int kLogHeight = 255;
constexpr int kShowReportTop = 2160;
constexpr int kResultsTop = 2460;
constexpr int kLine2Top = 2520;
constexpr int kCloseTop = 2640;
constexpr int kClientHeight = 3105;

QFrame* HorizontalLine(const FormLayout& layout, const char* name, int left, int right, int top)
{
    auto* line = layout.Add(new QFrame, name, QStringLiteral("Séparateur"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // A sunken line is two pixels high: centre it on the design's line.
    line->setGeometry(layout.Px(left), layout.Px(top) - 1, layout.Px(right) - layout.Px(left), 2);
    return line;
}

} // namespace

frmConversion::frmConversion(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      layout_(this),
      display_(layout_, "pbConvert", {120, 1200, 6120, 240}, {120, 1440, 5475, 255}, {5760, 1440, 735, 195})
{
    const FormLayout& layout = layout_;
    setObjectName(QStringLiteral("frmConversion"));
    ButtonKeys::Install();
    setWindowTitle(QStringLiteral("Conversion CSV ves XML"));
    setAccessibleName(windowTitle());

    const QString folderCaption = QStringLiteral("Dossier contenant les fichiers CSV à convertir :");
    lblConversion = layout.Add(new QLabel(QStringLiteral("&") + folderCaption), "lblConversion", folderCaption);
    layout.PlaceSizedToText(lblConversion, 120, 240);
    fbCsvFolder = layout.Add(new FolderBrowser, "fbCsvFolder", folderCaption);
    layout.Place(fbCsvFolder, 120, 480, 4815, 375);
    lblConversion->setBuddy(fbCsvFolder);
    butConvert =
        layout.Add(new QPushButton(QStringLiteral("&Convertir !")), "butConvert", QStringLiteral("Convertir !"));
    layout.Place(butConvert, 5040, 480, 1215, 375);
    // Enter in the folder field converts; on a focused button, it presses that button.
    butConvert->setDefault(true);
    Line1 = HorizontalLine(layout, "Line1", 120, 6240, 1080);
    lblLog = layout.Add(new QLabel, "lblLog", QStringLiteral("Dernier message"));
    lblLog->setTextFormat(Qt::PlainText);
    layout.Place(lblLog, 120, kLogTop, 6120, kLogHeight);
    imgSummary = layout.Add(new QLabel, "imgSummary", QStringLiteral("Résultat"));
    layout.Place(imgSummary, 120, kLogTop, 240, 240);
    imgSummary->hide();
    lblShowReport = layout.Add(new LinkLabel(QStringLiteral("Visualiser le rapport...")), "lblShowReport",
                               QStringLiteral("Visualiser le rapport..."));
    layout.Place(lblShowReport, 4560, kShowReportTop, 1815, 255);
    results_ = new ConversionResults(this);
    layout.Place(results_, 120, kResultsTop, 6120, 0);
    results_->hide();
    Line2 = HorizontalLine(layout, "Line2", 120, 6240, kLine2Top);
    butClose = layout.Add(new QPushButton(QStringLiteral("&Fermer")), "butClose", QStringLiteral("Fermer"));
    layout.Place(butClose, 5040, kCloseTop, 1215, 375);
    layout.SetFixedClientSize(6390, kClientHeight);
    fbCsvFolder->AcceptDropsOn(this);

    connect(butConvert, &QPushButton::clicked, this, [this] { butConvert_Click(); });
    connect(lblShowReport, &LinkLabel::Clicked, this, [this] { lblShowReport_Click(); });
    connect(butClose, &QPushButton::clicked, this, [this] { butClose_Click(); });
    connect(results_, &ConversionResults::Resized, this, [this] { PlaceBelowResults(); });
    connect(results_, &ConversionResults::CompleteParty, this,
            [this](const PartyToComplete& party) { CompleteParty(party); });
    connect(results_, &ConversionResults::ConvertAgain, this, [this] { StartRun(lastFolder_); });
    Form_Load();
}

frmConversion::~frmConversion() = default;

void frmConversion::Form_Load()
{
    Step step("frmConversion.Form_Load");
    ShowingError(step, [&] {
        step = 20; ResetDisplay();
        step = 30; converter_ = std::make_unique<PivaroConverter>();
        step = 40;
        progressEvt_ = converter_->ProgressEvt().Connect([this](const QString& title, double progress) {
            OnWindowThread([this, title, progress] {
                // The file under way beside what is done of it.
                display_.ReportProgress(
                    title.isEmpty() || currentFile_.isEmpty() ? title : title + QStringLiteral(" : ") + currentFile_,
                    progress);
            });
        });
        converter_->FileStarted = [this](const QString& name) {
            OnWindowThread([this, name] { currentFile_ = name; });
        };
        step = 50; logevts_ = converter_->LogEvts()->Attach(this);
        step = 60; const Parameters parameters;
        fbCsvFolder->setText(parameters.LastCsvDir());
        step = 70; fbCsvFolder->SetRecentFolders(parameters.RecentCsvDirs());
    });
}

void frmConversion::ResetDisplay()
{
    display_.Reset();
    lblLog->clear();
    lblLog->setToolTip(QString());
    lblLog->setWordWrap(false);
    lblShowReport->hide();
    imgSummary->hide();
    layout_.Place(lblLog, 120, kLogTop, 6120, kLogHeight);
    logGrown_ = 0;
    results_->Clear();
    PlaceBelowResults();
}

void frmConversion::ShowOutcome()
{
    const bool succeeded = converter_->AllConverted();
    imgSummary->setPixmap((succeeded ? UiIcons::Succeeded() : UiIcons::Failed()).pixmap(16, 16));
    imgSummary->setAccessibleName(succeeded ? QStringLiteral("Réussite") : QStringLiteral("Échec"));
    imgSummary->show();
    const QRect log = lblLog->geometry();
    const int shift = imgSummary->width() + 6;
    const int width = layout_.Px(6120) - shift;
    // The outcome shows whole: a text wider than the window (a larger font) wraps, and what is below moves down.
    lblLog->setText(lblLog->accessibleDescription());
    lblLog->setToolTip(QString());
    lblLog->setWordWrap(true);
    const int height = std::max(log.height(), lblLog->heightForWidth(width));
    lblLog->setGeometry(log.left() + shift, log.top(), width, height);
    logGrown_ = height - log.height();
    results_->Show(converter_->Outcome(), Parameters::OutputFolder(converter_->XmlFolder), ReportFiles::Folder());
}

void frmConversion::PlaceBelowResults()
{
    lblShowReport->move(lblShowReport->x(), layout_.Px(kShowReportTop) + logGrown_);
    results_->move(results_->x(), layout_.Px(kResultsTop) + logGrown_);
    const int grown = logGrown_ + (results_->isVisible() ? results_->height() + layout_.Px(120) : 0);
    const QRect line = Line2->geometry();
    Line2->move(line.left(), layout_.Px(kLine2Top) - 1 + grown);
    butClose->move(butClose->x(), layout_.Px(kCloseTop) + grown);
    setFixedSize(width(), layout_.Px(kClientHeight) + grown);
}

void frmConversion::butConvert_Click()
{
    // During a run the button is "Arrêter".
    if (running_) {
        StopRun();
        return;
    }
    StartRun(fbCsvFolder->text());
}

void frmConversion::StartRun(const QString& folder)
{
    Step step("frmConversion.butConvert_Click");
    if (running_ || !converter_)
        return;
    ShowingError(step, [&] {
        step = 20;
        if (folder.trimmed().isEmpty()) {
            step = 30;
            UserInterface::Installed().ShowMessage(QStringLiteral("Vous devez obligatoirement spécifier un dossier."),
                                                   UserInterface::Icon::Critical, kCaption);
            return;
        }
        // A file is no folder to convert.
        step = 60;
        if (!QFileInfo(folder).isDir()) {
            step = 70;
            UserInterface::Installed().ShowMessage(
                QStringLiteral("Le dossier spécifié n'existe pas, veuillez en saisir un valide."),
                UserInterface::Icon::Critical, kCaption);
            return;
        }
        step = 100; ResetDisplay();
        // Back to where the run was started from: the button, or the folder field.
        QWidget* const startedFrom =
            butConvert->hasFocus() ? static_cast<QWidget*>(butConvert) : static_cast<QWidget*>(fbCsvFolder->TextBox());
        step = 110; SetRunning(true);
        // Over whether the run fails or not, before a failure is shown.
        const auto ended = qScopeGuard([&] {
            SetRunning(false);
            startedFrom->setFocus();
        });
        Convert(folder);
    });
    if (closeAfterRun_)
        close();
}

void frmConversion::Convert(const QString& folder)
{
    Step step("frmConversion.Convert");
    WithTrace(step, [&] {
        const Parameters parameters;
        // The run goes on a thread of its own, the window stays responsive; the
        // database is the run's alone until it ends. A QThread: mingw's runtime
        // frees a std::thread's thread_local storage before running their destructors,
        // and Qt keeps one for its regular expressions.
        std::exception_ptr failure;
        QEventLoop untilTheRunEnds;
        const std::unique_ptr<QThread> worker(QThread::create([&] {
            try {
                ConversionRun(*converter_, parameters, {20, 30, 40, 50, 60}).Run(step, folder);
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(&untilTheRunEnds, &QEventLoop::quit, Qt::QueuedConnection);
        }));
        worker->start();
        untilTheRunEnds.exec();
        worker->wait();
        currentFile_.clear();
        if (failure)
            std::rethrow_exception(failure);
        lastFolder_ = folder;
        fbCsvFolder->SetRecentFolders(parameters.RecentCsvDirs());
        step = 70; lblShowReport->show();
        ShowOutcome();
    });
}

void frmConversion::StopRun()
{
    converter_->Stop().Request();
    butConvert->setEnabled(false);
    butConvert->setText(QStringLiteral("Arrêt en cours..."));
}

void frmConversion::SetRunning(bool running)
{
    running_ = running;
    fbCsvFolder->setEnabled(!running);
    butClose->setEnabled(!running);
    butConvert->setEnabled(true);
    const QString caption = running ? QStringLiteral("&Arrêter") : QStringLiteral("&Convertir !");
    butConvert->setText(caption);
    butConvert->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    if (running)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmConversion::OnWindowThread(const std::function<void()>& show)
{
    // Reports of a run come from its thread; the controls belong to the window's.
    if (QThread::currentThread() == thread())
        show();
    else
        QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
}

void frmConversion::CompleteParty(const PartyToComplete& party)
{
    Step step("frmConversion.lblCompleter_Click");
    ShowingError(step, [&] {
        step = 10;
        if (running_)
            return;
        step = 20;
        if (AdministrationLauncher::OpenOn(this, party)) {
            step = 30; results_->OfferConvertAgain();
        }
    });
}

void frmConversion::lblShowReport_Click()
{
    Step step("frmConversion.lblShowReport_Click");
    ShowingError(step, [&] {
        step = 30; const QString viewer = Parameters().LogViewer();
        step = 40; UserInterface::Installed().StartViewer(viewer, converter_->LogFilename());
    });
}

void frmConversion::butClose_Click()
{
    Step step("frmConversion.butClose_Click");
    ShowingError(step, [&] {
        step = 10; close();
    });
}

void frmConversion::closeEvent(QCloseEvent* event)
{
    // The run uses the window's converter until it ends: the window closes once it has stopped.
    if (running_) {
        event->ignore();
        if (!closeAfterRun_
            && UserInterface::Installed().AskYesNo(
                QStringLiteral("Une conversion est en cours. Voulez-vous l'arrêter et fermer la fenêtre ?"),
                UserInterface::Icon::Question, kCaption)) {
            closeAfterRun_ = true;
            StopRun();
        }
        return;
    }
    QDialog::closeEvent(event);
}

void frmConversion::reject()
{
    if (running_)
        close();
    else
        QDialog::reject();
}

void frmConversion::ShowLog(const QString& message)
{
    // One line: a message longer than the window keeps its start and end.
    const QString shown = lblLog->fontMetrics().elidedText(message, Qt::ElideMiddle, lblLog->width());
    lblLog->setText(shown);
    lblLog->setToolTip(shown == message ? QString() : message);
    lblLog->setAccessibleDescription(message);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmConversion::LogInfo(const QString&, const QString& message) { ShowLogOnWindowThread(message); }
void frmConversion::LogWarning(const QString&, const QString& message) { ShowLogOnWindowThread(message); }
void frmConversion::LogError(const QString&, const QString& message) { ShowLogOnWindowThread(message); }
void frmConversion::LogFatal(const QString&, const QString& message) { ShowLogOnWindowThread(message); }

void frmConversion::ShowLogOnWindowThread(const QString& message)
{
    OnWindowThread([this, message] { ShowLog(message); });
}

} // namespace pivaro
