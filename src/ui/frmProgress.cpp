#include "ui/frmProgress.h"

#include "base/ProgressEvent.h"
#include "base/StopRequest.h"
#include "ui/FormLayout.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPushButton>

namespace pivaro {

frmProgress::frmProgress(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      layout_(this), display_(layout_, "progressB", {240, 120, 6555, 240}, {240, 360, 5955, 375}, {6360, 450, 735, 195})
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Progression de la conversion."));
    setAccessibleName(windowTitle());
    layout_.SetFixedClientSize(7035, 945);
    Form_Load();
}

void frmProgress::Form_Load() { display_.Reset(); }

void frmProgress::SetProgressEvt(ProgressEvent& progressEvt)
{
    progressSubscription_ = progressEvt.Connect([this](const QString& title, double progress) {
        display_.ReportProgress(title, progress);
        if (butStop_ && butStop_->isEnabled())
            QCoreApplication::processEvents();
    });
}

void frmProgress::SetStopRequest(StopRequest& stop)
{
    if (butStop_)
        return;
    butStop_ = layout_.Add(new QPushButton(QStringLiteral("Arrêter")), "butStop", QStringLiteral("Arrêter"));
    layout_.Place(butStop_, 5700, 945, 1215, 375);
    butStop_->show();
    layout_.SetFixedClientSize(7035, 1440);
    connect(butStop_, &QPushButton::clicked, this, [this, &stop] {
        stop.Request();
        butStop_->setEnabled(false);
        butStop_->setText(QStringLiteral("Arrêt en cours..."));
    });
}

void frmProgress::closeEvent(QCloseEvent* event)
{
    // The window has no close box: the run that showed it ends it.
    event->ignore();
}

} // namespace pivaro
