#include "ui/frmProgress.h"

#include "base/ProgressEvent.h"
#include "ui/FormLayout.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>

namespace pivaro {

frmProgress::frmProgress(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      lblTitle(nullptr), progressB(nullptr), lblPercent(nullptr), display_(nullptr, nullptr, nullptr)
{
    const FormLayout layout(this);
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Progression de la conversion."));
    setAccessibleName(windowTitle());

    lblTitle = layout.Add(new QLabel, "lblTitle", QStringLiteral("Étape en cours"));
    layout.Place(lblTitle, 240, 120, 6555, 240);
    progressB = layout.Add(new QProgressBar, "progressB", QStringLiteral("Progression de la conversion"));
    layout.Place(progressB, 240, 360, 5955, 375);
    lblPercent = layout.Add(new QLabel, "lblPercent", QStringLiteral("Pourcentage effectué"));
    layout.Place(lblPercent, 6360, 450, 735, 195);
    layout.SetFixedClientSize(7035, 945);

    display_ = ProgressDisplay(lblTitle, progressB, lblPercent);
    display_.SetUp();
    Form_Load();
}

void frmProgress::Form_Load() { display_.Reset(); }

void frmProgress::SetProgressEvt(ProgressEvent& progressEvt)
{
    progressSubscription_ = progressEvt.Connect(
        [this](const QString& title, double progress) { display_.ReportProgress(title, progress); });
}

void frmProgress::closeEvent(QCloseEvent* event)
{
    // The window has no close box: the run that showed it ends it.
    event->ignore();
}

} // namespace pivaro
