/*
 * Shows a run's progress and, if asked, a button to stop it. Each report goes from the
 * ProgressEvent to the display, and a click only passes a request to the StopRequest, so the run
 * itself decides when to end. Requests to close the window are ignored.
 */
#include "ui/frmProgress.h"

#include "base/ProgressEvent.h"
#include "base/StopRequest.h"
#include "ui/ButtonKeys.h"
#include "ui/FormLayout.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pivaro {

frmProgress::frmProgress(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      display_("progressB", 5655, 375), layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("frmProgress"));
    ButtonKeys::Install();
    setWindowTitle(QStringLiteral("Progression de la conversion."));
    setAccessibleName(windowTitle());
    const auto px = [this](int twips) { return FormLayout::Pixels(twips, this); };
    layout_->setContentsMargins(px(240), px(120), px(240), px(210));
    layout_->setSpacing(px(210));
    layout_->addLayout(display_.Layout());
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    Form_Load();
}

void frmProgress::Form_Load() { display_.Reset(); }

void frmProgress::SetProgressEvt(ProgressEvent& progressEvt)
{
    progressSubscription_ = progressEvt.Connect([this](const QString& title, double progress) {
        display_.ReportProgress(title, progress);
        // Once clicked, the button is disabled, so later reports no longer process events; without
        // a button they never do.
        if (butStop_ && butStop_->isEnabled())
            QCoreApplication::processEvents();
    });
}

void frmProgress::SetStopRequest(StopRequest& stop)
{
    // A second call keeps the first button and the stop request bound to it.
    if (butStop_)
        return;
    butStop_ = FormLayout::Named(new QPushButton(QStringLiteral("&Arrêter")), "butStop", QStringLiteral("Arrêter"));
    FormLayout::SetDesignSize(butStop_, 1215, 375);
    // The button's row takes over part of the bottom margin: 210 twips become 120.
    layout_->setContentsMargins(layout_->contentsMargins() - QMargins(0, 0, 0, FormLayout::Pixels(90, this)));
    layout_->addWidget(butStop_, 0, Qt::AlignRight);
    layout_->activate();
    // `stop` is captured by reference, so it must outlive the last click on the button.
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
