#include "ui/ProgressDisplay.h"

#include "base/DecimalRounding.h"
#include "ui/FormLayout.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace pivaro {

ProgressDisplay::ProgressDisplay(const FormLayout& layout, const char* barName, Place title, Place bar, Place percent)
    : title_(layout.Add(new QLabel, "lblTitle", QStringLiteral("Étape en cours"))),
      bar_(layout.Add(new QProgressBar, barName, QStringLiteral("Progression de la conversion"))),
      percent_(layout.Add(new QLabel, "lblPercent", QStringLiteral("Pourcentage effectué")))
{
    layout.Place(title_, title.left, title.top, title.width, title.height);
    layout.Place(bar_, bar.left, bar.top, bar.width, bar.height);
    layout.Place(percent_, percent.left, percent.top, percent.width, percent.height);
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    QFont bold = percent_->font();
    bold.setBold(true);
    percent_->setFont(bold);
    Reset();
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
        // Their names say what they are; assistive tools read what they show here.
        title_->setAccessibleDescription(title);
        percent_->setAccessibleDescription(percent_->text());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } catch (...) {
    }
}

void ProgressDisplay::Reset()
{
    bar_->setValue(0);
    percent_->setText(PercentText(0));
    percent_->setAccessibleDescription(percent_->text());
    title_->clear();
    title_->setAccessibleDescription(QString());
}

} // namespace pivaro
