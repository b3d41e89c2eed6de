#pragma once
#include "base/Subscription.h"
#include "ui/ProgressDisplay.h"

#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace pivaro {

class ProgressEvent;
class StopRequest;

// The small progress window of a /c run: modeless, no close box, shown from
// the start to the end of the run.
class frmProgress : public QWidget
{
    Q_OBJECT
public:
    explicit frmProgress(QWidget* parent = nullptr);

    // The source the window listens to, set before it is shown.
    void SetProgressEvt(ProgressEvent& progressEvt);
    // Offers "Arrêter", which asks `stop`; the run goes on on this window's
    // thread, so each report lets the button's click through.
    void SetStopRequest(StopRequest& stop);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();

    ProgressDisplay display_; // lblTitle, progressB, lblPercent
    QVBoxLayout* layout_;
    Subscription progressSubscription_;
    QPushButton* butStop_ = nullptr;
};

} // namespace pivaro
