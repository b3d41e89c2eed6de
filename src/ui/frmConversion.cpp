#include "ui/frmConversion.h"

#include "app/ConversionRun.h"
#include "app/Parameters.h"
#include "app/PivaroConverter.h"
#include "base/LibErrors.h"
#include "base/UserInterface.h"
#include "log/ReportFiles.h"
#include "store/Connection.h"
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
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QVBoxLayout>
#include <exception>
#include <memory>

namespace pivaro {

namespace {

const QString kCaption = QStringLiteral("Convertir");

QFrame* HorizontalLine(const char* name)
{
    auto* line = FormLayout::Named(new QFrame, name, QStringLiteral("Séparateur"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

frmConversion::frmConversion(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      display_("pbConvert", 5220, 255)
{
    setObjectName(QStringLiteral("frmConversion"));
    ButtonKeys::Install();
    setWindowTitle(QStringLiteral("Conversion CSV ves XML"));
    setAccessibleName(windowTitle());

    const QString folderCaption = QStringLiteral("Dossier contenant les fichiers CSV à convertir :");
    lblConversion = FormLayout::Named(new QLabel(QStringLiteral("&") + folderCaption), "lblConversion", folderCaption);
    fbCsvFolder = FormLayout::Named(new FolderBrowser, "fbCsvFolder", folderCaption);
    FormLayout::SetDesignSize(fbCsvFolder, 4815, 375);
    lblConversion->setBuddy(fbCsvFolder);
    butConvert =
        FormLayout::Named(new QPushButton(QStringLiteral("&Convertir !")), "butConvert", QStringLiteral("Convertir !"));
    FormLayout::SetDesignSize(butConvert, 1215, 375);
    // As high as the field beside it.
    butConvert->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    // Enter in the folder field converts; on a focused button, it presses that button.
    butConvert->setDefault(true);
    Line1 = HorizontalLine("Line1");
    lblLog = FormLayout::Named(new QLabel, "lblLog", QStringLiteral("Dernier message"));
    lblLog->setTextFormat(Qt::PlainText);
    // The last message is shortened, and the outcome wrapped, to the window's width.
    lblLog->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FormLayout::SetDesignSize(lblLog, 0, 255);
    imgSummary = FormLayout::Named(new QLabel, "imgSummary", QStringLiteral("Résultat"));
    imgSummary->setFixedSize(16, 16);
    imgSummary->hide();
    lblShowReport = FormLayout::Named(new LinkLabel(QStringLiteral("Visualiser le rapport...")), "lblShowReport",
                                      QStringLiteral("Visualiser le rapport..."));
    results_ = new ConversionResults;
    results_->hide();
    Line2 = HorizontalLine("Line2");
    butClose = FormLayout::Named(new QPushButton(QStringLiteral("&Fermer")), "butClose", QStringLiteral("Fermer"));
    FormLayout::SetDesignSize(butClose, 1215, 375);

    // One column: the folder and its button, the progress, the last message, the report link and the
    // run's results, then Fermer; the separators and right-hand controls end at the same margin.
    const auto px = [this](int twips) { return FormLayout::Pixels(twips, this); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(120), px(240), px(150), px(90));
    column->setSpacing(px(105));
    auto* folder = new QVBoxLayout;
    folder->setSpacing(px(45));
    folder->addWidget(lblConversion);
    auto* folderLine = new QHBoxLayout;
    folderLine->setSpacing(px(105));
    folderLine->addWidget(fbCsvFolder, 1);
    folderLine->addWidget(butConvert);
    folder->addLayout(folderLine);
    column->addLayout(folder);
    column->addSpacing(px(120));
    column->addWidget(Line1);
    column->addLayout(display_.Layout());
    auto* logLine = new QHBoxLayout;
    logLine->setSpacing(6);
    logLine->addWidget(imgSummary, 0, Qt::AlignTop);
    logLine->addWidget(lblLog, 1);
    column->addLayout(logLine);
    column->addWidget(lblShowReport, 0, Qt::AlignRight);
    column->addWidget(results_);
    column->addWidget(Line2);
    column->addWidget(butClose, 0, Qt::AlignRight);
    // A fixed frame as large as its content: the results of a run make it taller.
    column->setSizeConstraint(QLayout::SetFixedSize);
    fbCsvFolder->AcceptDropsOn(this);

    connect(butConvert, &QPushButton::clicked, this, [this] { butConvert_Click(); });
    connect(lblShowReport, &LinkLabel::Clicked, this, [this] { lblShowReport_Click(); });
    connect(butClose, &QPushButton::clicked, this, [this] { butClose_Click(); });
    connect(results_, &ConversionResults::Resized, this, [this] { FitContent(); });
    connect(results_, &ConversionResults::CompleteParty, this,
            [this](const PartyToComplete& party) { CompleteParty(party); });
    connect(results_, &ConversionResults::ShowRegistered, this, [this](qint64 id) { ShowRegistered(id); });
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
    results_->Clear();
    FitContent();
}

void frmConversion::ShowOutcome()
{
    const bool succeeded = converter_->AllConverted();
    imgSummary->setPixmap((succeeded ? UiIcons::Succeeded() : UiIcons::Failed()).pixmap(16, 16));
    imgSummary->setAccessibleName(succeeded ? QStringLiteral("Réussite") : QStringLiteral("Échec"));
    imgSummary->show();
    // The outcome shows whole: a text wider than the window (a larger font) wraps, and what is below moves down.
    lblLog->setText(lblLog->accessibleDescription());
    lblLog->setToolTip(QString());
    lblLog->setWordWrap(true);
    // The results are laid out at the window's width, which their hidden box has not followed.
    results_->resize(Line1->width(), results_->height());
    results_->Show(converter_->Outcome(), Parameters::OutputFolder(converter_->XmlFolder), ReportFiles::Folder());
    FitContent();
}

void frmConversion::FitContent() { layout()->activate(); }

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
        // database is the run's alone until it ends (see Platform::PrepareRuntime
        // for what such a thread needs with mingw).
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

void frmConversion::ShowRegistered(qint64 id)
{
    Step step("frmConversion.lblVoirReleve_Click");
    ShowingError(step, [&] {
        step = 10;
        if (running_)
            return;
        step = 20; AdministrationLauncher::OpenOnReleve(this, id);
        // Taken out of the register there: the statement may be converted again.
        step = 30;
        for (const ReleveConverti& r : Connection::Shared().GetRelevesConvertis())
            if (r.Id == id)
                return;
        results_->OfferConvertAgain();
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
