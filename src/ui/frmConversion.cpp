#include "ui/frmConversion.h"

#include "app/ConversionRun.h"
#include "app/Parameters.h"
#include "app/PivaroConverter.h"
#include "base/LibErrors.h"
#include "base/UserInterface.h"
#include "ui/FolderBrowser.h"
#include "ui/FormLayout.h"
#include "ui/LinkLabel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace pivaro {

namespace {

const QString kCaption = QStringLiteral("Convertir");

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
    setWindowTitle(QStringLiteral("Conversion CSV ves XML"));
    setAccessibleName(windowTitle());

    const QString folderCaption = QStringLiteral("Dossier contenant les fichiers CSV à convertir :");
    lblConversion = layout.Add(new QLabel(folderCaption), "lblConversion", folderCaption);
    layout.PlaceSizedToText(lblConversion, 120, 240);
    fbCsvFolder = layout.Add(new FolderBrowser, "fbCsvFolder", folderCaption);
    layout.Place(fbCsvFolder, 120, 480, 4815, 375);
    lblConversion->setBuddy(fbCsvFolder);
    butConvert =
        layout.Add(new QPushButton(QStringLiteral("Convertir !")), "butConvert", QStringLiteral("Convertir !"));
    layout.Place(butConvert, 5040, 480, 1215, 375);
    butConvert->setDefault(true);
    Line1 = HorizontalLine(layout, "Line1", 120, 6240, 1080);
    lblLog = layout.Add(new QLabel, "lblLog", QStringLiteral("Dernier message"));
    lblLog->setTextFormat(Qt::PlainText);
    layout.Place(lblLog, 120, 1800, 6120, 255);
    lblShowReport = layout.Add(new LinkLabel(QStringLiteral("Visualiser le rapport...")), "lblShowReport",
                               QStringLiteral("Visualiser le rapport..."));
    layout.Place(lblShowReport, 4560, 2160, 1815, 255);
    Line2 = HorizontalLine(layout, "Line2", 120, 6240, 2520);
    butClose = layout.Add(new QPushButton(QStringLiteral("Fermer")), "butClose", QStringLiteral("Fermer"));
    butClose->setAutoDefault(false);
    layout.Place(butClose, 5040, 2640, 1215, 375);
    layout.SetFixedClientSize(6390, 3105);

    connect(butConvert, &QPushButton::clicked, this, [this] { butConvert_Click(); });
    connect(lblShowReport, &LinkLabel::Clicked, this, [this] { lblShowReport_Click(); });
    connect(butClose, &QPushButton::clicked, this, [this] { butClose_Click(); });
    Form_Load();
}

frmConversion::~frmConversion() = default;

void frmConversion::Form_Load()
{
    Step step("frmConversion.Form_Load");
    try {
        step = 20; ResetDisplay();
        step = 30; converter_ = std::make_unique<PivaroConverter>();
        step = 40;
        progressEvt_ = converter_->ProgressEvt().Connect(
            [this](const QString& title, double progress) { display_.ReportProgress(title, progress); });
        step = 50; logevts_ = converter_->LogEvts()->Attach(this);
        step = 60; fbCsvFolder->setText(Parameters().LastCsvDir());
    } catch (...) {
        ShowError(step);
    }
}

void frmConversion::ResetDisplay()
{
    display_.Reset();
    lblLog->clear();
    lblLog->setToolTip(QString());
    lblShowReport->hide();
}

void frmConversion::butConvert_Click()
{
    Step step("frmConversion.butConvert_Click");
    // A click that waited for the end of a run does not start another.
    if (running_ || !converter_)
        return;
    try {
        const QString folder = fbCsvFolder->text();
        step = 20;
        if (folder.trimmed().isEmpty()) {
            step = 30;
            UserInterface::Installed().ShowMessage(QStringLiteral("Vous devez obligatoirement spécifier un dossier."),
                                                   UserInterface::Icon::Critical, kCaption);
            return;
        }
        step = 60;
        if (!QFileInfo::exists(folder)) {
            step = 70;
            UserInterface::Installed().ShowMessage(
                QStringLiteral("Le dossier spécifié n'existe pas, veuillez en saisir un valide."),
                UserInterface::Icon::Critical, kCaption);
            return;
        }
        step = 100; ResetDisplay();
        step = 110; SetRunning(true);
        try {
            Convert(folder);
        } catch (...) {
            SetRunning(false);
            throw;
        }
        SetRunning(false);
    } catch (...) {
        ShowError(step);
    }
}

void frmConversion::Convert(const QString& folder)
{
    Step step("frmConversion.Convert");
    try {
        ConversionRun(*converter_, Parameters(), {20, 30, 40, 50, 60}).Run(step, folder);
        step = 70; lblShowReport->show();
    } catch (...) {
        PropagateError(step);
    }
}

void frmConversion::SetRunning(bool running)
{
    if (running) {
        running_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (QWidget* control :
             {static_cast<QWidget*>(fbCsvFolder), static_cast<QWidget*>(butConvert), static_cast<QWidget*>(butClose)})
            control->setEnabled(false);
        return;
    }
    // Clicks and keys held back during the run reach disabled controls and are dropped.
    QCoreApplication::processEvents();
    for (QWidget* control :
         {static_cast<QWidget*>(fbCsvFolder), static_cast<QWidget*>(butConvert), static_cast<QWidget*>(butClose)})
        control->setEnabled(true);
    QApplication::restoreOverrideCursor();
    running_ = false;
}

void frmConversion::lblShowReport_Click()
{
    Step step("frmConversion.lblShowReport_Click");
    try {
        step = 30; const QString viewer = Parameters().LogViewer();
        step = 40; UserInterface::Installed().StartViewer(viewer, converter_->LogFilename());
    } catch (...) {
        ShowError(step);
    }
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
    // The run uses the window's converter until it ends.
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmConversion::reject()
{
    if (!running_)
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

void frmConversion::LogInfo(const QString&, const QString& message) { ShowLog(message); }
void frmConversion::LogWarning(const QString&, const QString& message) { ShowLog(message); }
void frmConversion::LogError(const QString&, const QString& message) { ShowLog(message); }
void frmConversion::LogFatal(const QString&, const QString& message) { ShowLog(message); }

} // namespace pivaro
