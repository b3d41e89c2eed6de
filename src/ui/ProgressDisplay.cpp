#include "ui/ProgressDisplay.h"

#include "base/DecimalRounding.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace pivaro {

ProgressDisplay::ProgressDisplay(QLabel* title, QProgressBar* bar, QLabel* percent)
    : title_(title), bar_(bar), percent_(percent)
{
}

void ProgressDisplay::SetUp()
{
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    QFont bold = percent_->font();
    bold.setBold(true);
    percent_->setFont(bold);
}

QString ProgressDisplay::PercentText(double progress)
{
    return QString::number(static_cast<int>(DecimalRounding::RoundHalfEven(progress))) + QStringLiteral(" %");
}

void ProgressDisplay::ReportProgress(const QString& title, double progress)
{
    // A failing update must not stop the run that reports.
    try {
        title_->setText(title);
        bar_->setValue(static_cast<int>(DecimalRounding::RoundHalfEven(progress)));
        percent_->setText(PercentText(progress));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } catch (...) {
    }
}

void ProgressDisplay::Reset()
{
    bar_->setValue(0);
    percent_->setText(PercentText(0));
    title_->clear();
}

} // namespace pivaro
