/*
 * Checks how progress is rounded and how the progress window follows the run. A window is tied to
 * a ProgressEvent by SetProgressEvt, after which each ReportProgress changes title, percentage and
 * bar before it returns, so the tests read the controls straight away. Controls are found by
 * objectName, which makes those names part of what the tests fix.
 */
#include "base/ProgressEvent.h"
#include "base/StopRequest.h"
#include "ui/LayoutCheck.h"
#include "ui/ProgressDisplay.h"
#include "ui/frmProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

TEST(ProgressDisplay, PercentIsTheNearestWholeNumberHalvesToEven)
{
    // The halves tell the rounding rules apart: 36.5 gives 36 and 2.5 gives 2, where rounding
    // halves up would give 37 and 3. 37.5 and 99.5 go up because 38 and 100 are the even
    // neighbours.
    const struct
    {
        double progress;
        const char* text;
    } cases[] = {{37.5, "38 %"}, {36.5, "36 %"},  {37.0, "37 %"},   {0.0, "0 %"},   {0.4, "0 %"},
                 {2.5, "2 %"},   {99.5, "100 %"}, {100.0, "100 %"}, {62.49, "62 %"}};
    for (const auto& c : cases)
        EXPECT_EQ(ProgressDisplay::PercentText(c.progress), QString::fromUtf8(c.text)) << c.progress;
}

class ProgressWindowTest : public ::testing::Test
{
protected:
    // findChild gives null for an unknown name and the tests use the result at once, so `name`
    // must be that of a label in the window.
    QLabel* Label(const char* name) { return window.findChild<QLabel*>(QLatin1String(name)); }
    QProgressBar* Bar() { return window.findChild<QProgressBar*>(QStringLiteral("progressB")); }

    // Declared before the window so that it is destroyed after it: the window may still be
    // listening when it goes.
    ProgressEvent progress;
    frmProgress window;
};

TEST_F(ProgressWindowTest, OpensEmptyAtZero)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Progression de la conversion."));
    EXPECT_EQ(Label("lblTitle")->text(), QString());
    EXPECT_EQ(Label("lblPercent")->text(), QStringLiteral("0 %"));
    EXPECT_TRUE(Label("lblPercent")->font().bold());
    EXPECT_EQ(Bar()->value(), 0);
    EXPECT_TRUE(window.windowFlags() & Qt::Tool);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(ProgressWindowTest, ShowsEachReport)
{
    window.SetProgressEvt(progress);
    window.show();
    progress.ReportProgress(QStringLiteral("Analyse fichier CSV"), 37.5);
    EXPECT_EQ(Label("lblTitle")->text(), QStringLiteral("Analyse fichier CSV"));
    EXPECT_EQ(Label("lblPercent")->text(), QStringLiteral("38 %"));
    // The bar takes the rounded value, so it agrees with the text: 37.5 gives 38 in both.
    EXPECT_EQ(Bar()->value(), 38);
    // An empty title replaces the former one instead of leaving it, and the percentage may go
    // down.
    progress.ReportProgress(QString(), 36.5);
    EXPECT_EQ(Label("lblTitle")->text(), QString());
    EXPECT_EQ(Label("lblPercent")->text(), QStringLiteral("36 %"));
    EXPECT_EQ(Bar()->value(), 36);
    // A value above the range is held at 100.
    progress.ReportProgress(QStringLiteral("Construction du fichier XML..."), 250);
    EXPECT_EQ(Label("lblPercent")->text(), QStringLiteral("100 %"));
}

// "100 %" and a long title at the end of a run, with the stop button or without.
TEST(ProgressWindow, LayoutFitsWithAndWithoutTheStopButton)
{
    for (const bool stoppable : {false, true}) {
        SCOPED_TRACE(stoppable ? "Arrêter" : "no button");
        AtDefaultAndLargerFont([&] {
            // The event and the stop request come before the window so that both outlive it. The
            // window is built inside the lambda because only windows built while the larger font
            // is set take it up.
            ProgressEvent progress;
            StopRequest stop;
            frmProgress window;
            window.SetProgressEvt(progress);
            if (stoppable)
                window.SetStopRequest(stop);
            window.show();
            progress.ReportProgress(QStringLiteral("Construction du fichier XML du relevé de la carte achat n° 4"),
                                    100);
            ExpectLayoutFits(&window);
            EXPECT_TRUE(window.isVisible());
            // Equal minimum and maximum sizes mean that the user cannot resize the window, so a
            // text that is cut could not be uncovered by hand.
            EXPECT_EQ(window.minimumSize(), window.maximumSize());
        });
    }
}

TEST_F(ProgressWindowTest, OnlyTheRunClosesIt)
{
    window.show();
    // close() returns false when the window refuses the close event.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
}

} // namespace
