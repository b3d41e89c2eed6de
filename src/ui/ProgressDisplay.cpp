/*
 * Builds a title, a bar and a percentage, and keeps the three in step while a run reports. The
 * constructor creates the controls without a parent and ends in Reset, so Layout must be put into
 * a window's layout, which then takes them over. ReportProgress rounds the bar and the text the
 * same way, so they agree.
 */
#include "ui/ProgressDisplay.h"

#include "base/DecimalRounding.h"
#include "ui/FormLayout.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace pivaro {

ProgressDisplay::ProgressDisplay(const char* barName, int barWidth, int barHeight)
    : title_(FormLayout::Named(new QLabel, "lblTitle", QStringLiteral("Étape en cours"))),
      bar_(FormLayout::Named(new QProgressBar, barName, QStringLiteral("Progression de la conversion"))),
      percent_(FormLayout::Named(new QLabel, "lblPercent", QStringLiteral("Pourcentage effectué"))),
      layout_(new QVBoxLayout)
{
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    FormLayout::SetDesignSize(bar_, barWidth, barHeight);
    // The bold font is set before the minimum width is measured, since bold digits can be wider.
    QFont bold = percent_->font();
    bold.setBold(true);
    percent_->setFont(bold);
    // Room for "100 %" from the start: the bar keeps its length through the run.
    percent_->setMinimumWidth(
        qMax(FormLayout::Pixels(735, percent_), percent_->fontMetrics().horizontalAdvance(PercentText(100))));
    // A long title is shortened to the window's width rather than widening it.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FormLayout::SetDesignSize(title_, 0, 240);

    auto* barLine = new QHBoxLayout;
    barLine->setSpacing(FormLayout::Pixels(165, bar_));
    barLine->addWidget(bar_, 1);
    barLine->addWidget(percent_, 0, Qt::AlignVCenter);
    layout_->setSpacing(0);
    layout_->addWidget(title_);
    layout_->addLayout(barLine);
    Reset();
}

QLayout* ProgressDisplay::Layout() const { return layout_; }

QString ProgressDisplay::PercentText(double progress)
{
    // 12.5 gives "12 %" and 13.5 gives "14 %".
    return QString::number(static_cast<int>(DecimalRounding::RoundHalfEven(progress))) + QStringLiteral(" %");
}

void ProgressDisplay::ReportProgress(const QString& title, double progress)
{
    // A failing update must not stop the run that reports.
    try {
        // Until the label is visible its width is not the laid-out one, so the title is set whole;
        // afterwards the middle of a long title gives way to an ellipsis.
        title_->setText(title_->isVisible() ? title_->fontMetrics().elidedText(title, Qt::ElideMiddle, title_->width())
                                            : title);
        // Only a shortened title needs the tooltip with its full text.
        title_->setToolTip(title_->text() == title ? QString() : title);
        bar_->setValue(static_cast<int>(DecimalRounding::RoundHalfEven(progress)));
        percent_->setText(PercentText(progress));
        // Their names say what they are; assistive tools read what they show here.
        title_->setAccessibleDescription(title);
        percent_->setAccessibleDescription(percent_->text());
        // Leaving out user input keeps a click from starting something else in the middle of the
        // run.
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
    title_->setToolTip(QString());
    title_->setAccessibleDescription(QString());
}

} // namespace pivaro
