/*
 * Checks the message dialog frmLogMsgBox through its real widgets, found by object name, not
 * through its internals. Most tests call Prepare with a message, a trace and a level, then compare
 * widget geometry, text and visibility, clicking the buttons where a state has to change. Heights
 * are worked out from the buttons' own positions, so they hold for whatever font is in use. The
 * last test goes through the blocking ShowMessage instead, where a handler registered beforehand
 * has to close the dialog.
 */
#include "ui/frmLogMsgBox.h"
#include "ui/LayoutCheck.h"
#include "ui/MessageText.h"
#include "ui/UiTestSupport.h"

#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

using Level = UserInterface::Level;

// The line break is CR LF on purpose: the trace box gives its text back with a bare \n, which the
// first test compares against.
const QString kTrace = QStringLiteral("frmConversion.butConvert_Click (line 110)\r\nPivaro");
// A path that the system's line breaking would not cut anywhere.
const QString kLongPathMessage =
    QStringLiteral("Aucun programme n'a pu ouvrir le fichier C:\\users\\comptabilite\\AppData\\Roaming\\Pivaro\\"
                   "Logs\\RAPPORT_2027-01-02_001.html.");

// GoogleTest builds a new fixture for each TEST_F, so no box state passes from one test to the
// next. The plain TEST cases use another suite name because one suite cannot mix both kinds.
class LogMsgBoxTest : public ::testing::Test
{
protected:
    QPushButton* Button(const char* name) { return box.findChild<QPushButton*>(QLatin1String(name)); }
    // The result of findChild is dereferenced unchecked, so the name must match an existing
    // widget's object name. The rectangle is a copy, relative to the widget's parent.
    QRect Geometry(const char* name) { return box.findChild<QWidget*>(QLatin1String(name))->geometry(); }

    frmLogMsgBox box;
};

TEST_F(LogMsgBoxTest, TraceButtonSwitchesBetweenTheTwoHeights)
{
    box.Prepare(QStringLiteral("Chemin d'accès introuvable (76)"), kTrace, Level::Error);
    // A child of a hidden window never counts as visible, so the visibility checks below mean
    // something only once the box is shown.
    box.show();
    QPushButton* trace = Button("butTrace");
    auto* traceBox = box.findChild<QPlainTextEdit*>(QStringLiteral("fldTrace"));
    // 120 twips below the OK button, then below the trace box (8 pixels at 96 dpi).
    const int collapsed = Geometry("butOk").bottom() + 1 + 8;

    EXPECT_EQ(trace->text(), QStringLiteral("&Trace >>"));
    EXPECT_EQ(box.height(), collapsed);
    EXPECT_FALSE(box.TraceExpanded());
    EXPECT_FALSE(traceBox->isVisible());
    QTest::mouseClick(trace, Qt::LeftButton);
    EXPECT_EQ(trace->text(), QStringLiteral("<< &Trace"));
    EXPECT_TRUE(traceBox->isVisible());
    EXPECT_GT(Geometry("fldTrace").top(), Geometry("butOk").bottom());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a trace box at top 100
    // and 50 high has bottom 149, so the box must be 158 high.
    EXPECT_EQ(box.height(), Geometry("fldTrace").bottom() + 1 + 8);
    EXPECT_TRUE(box.TraceExpanded());
    QTest::mouseClick(trace, Qt::LeftButton);
    EXPECT_EQ(trace->text(), QStringLiteral("&Trace >>"));
    EXPECT_EQ(box.height(), collapsed);
    EXPECT_FALSE(traceBox->isVisible());
    EXPECT_EQ(traceBox->toPlainText(), QStringLiteral("frmConversion.butConvert_Click (line 110)\nPivaro"));
}

TEST_F(LogMsgBoxTest, WithoutTraceOkTakesTheTraceButtonsPlace)
{
    box.Prepare(QStringLiteral("Disque plein"), QStringLiteral("X.Y (line 10)"), Level::Error);
    box.show();
    const QRect okWithTrace = Geometry("butOk");
    const QRect traceButton = Geometry("butTrace");
    // Side by side at the bottom right, the trace button last.
    EXPECT_EQ(okWithTrace.top(), traceButton.top());
    EXPECT_LT(okWithTrace.right(), traceButton.left());
    EXPECT_LE(traceButton.right() + 8, box.width());

    // Prepared again while still on screen: the layout must follow at once, without another
    // show(). The two rectangles above are copies and keep the earlier positions.
    box.Prepare(QStringLiteral("Disque plein"), QString(), Level::Error);
    EXPECT_EQ(Geometry("butOk"), traceButton);
    EXPECT_FALSE(Button("butTrace")->isVisible());
    EXPECT_EQ(box.height(), traceButton.bottom() + 1 + 8);
}

// Short and long messages, the trace hidden and shown, at a larger font and scale too.
TEST(LogMsgBox, LayoutFitsAnyMessageAndTheTrace)
{
    QString longMessage;
    // 40 times 37 characters, 1480 in all, with spaces where lines can break.
    for (int i = 0; i < 40; ++i)
        longMessage += QStringLiteral("Le dossier de sortie est introuvable ");
    for (const QString& message : {QStringLiteral("Disque plein (61)"), longMessage, kLongPathMessage}) {
        SCOPED_TRACE(message.left(30).toStdString());
        AtDefaultAndLargerFont([&] {
            for (const bool expanded : {false, true}) {
                SCOPED_TRACE(expanded ? "trace shown" : "trace hidden");
                // A new box for each pass, so a trace opened in one pass is not still open in the
                // next.
                frmLogMsgBox box;
                box.Prepare(message, kTrace, Level::Error);
                box.show();
                if (expanded)
                    QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("butTrace")), Qt::LeftButton);
                ExpectLayoutFits(&box);
            }
        });
    }
}

TEST_F(LogMsgBoxTest, MessageCaptionAndLevelIcon)
{
    const struct
    {
        Level level;
        const char* name;
    } cases[] = {{Level::Information, "Information"},
                 {Level::Warning, "Avertissement"},
                 {Level::Error, "Erreur"},
                 {Level::Fatal, "Erreur fatale"}};
    // The same box serves all four levels, so each Prepare has to replace the icon and name left
    // by the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box.Prepare(QStringLiteral("Fichier introuvable (53)"), QString(), c.level);
        auto* icon = box.findChild<QLabel*>(QStringLiteral("imgLevel"));
        EXPECT_FALSE(icon->pixmap().isNull());
        EXPECT_EQ(icon->accessibleName(), QString::fromUtf8(c.name));
    }
    EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("lblMessage"))->text(), QStringLiteral("Fichier introuvable (53)"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("pivaro - Message"));
}

TEST_F(LogMsgBoxTest, LongMessagePushesTheButtonsDownInsteadOfBeingCut)
{
    QString message;
    for (int i = 0; i < 40; ++i)
        message += QStringLiteral("Le dossier de sortie est introuvable ");
    box.Prepare(message, kTrace, Level::Error);
    auto* label = box.findChild<QLabel*>(QStringLiteral("lblMessage"));
    // The box is never shown here, so Prepare alone must have set the final sizes.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_GT(Geometry("butOk").top(), label->geometry().bottom());
    EXPECT_EQ(box.height(), Geometry("butOk").bottom() + 1 + 8);
}

// Wrapped on several lines, whole; read and copied as it is.
TEST_F(LogMsgBoxTest, LongPathIsWrappedWholeAndCopiedAsItIs)
{
    box.Prepare(kLongPathMessage, QString(), Level::Error);
    box.show();
    auto* label = box.findChild<QLabel*>(QStringLiteral("lblMessage"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(MessageText::Plain(label->text()), kLongPathMessage);
    EXPECT_EQ(label->accessibleName(), kLongPathMessage);
    // A wrapped label's minimum width is that of its widest unbreakable piece; if it exceeded the
    // label, the path would be cut at the side.
    EXPECT_LE(label->minimumSizeHint().width(), label->width());
    EXPECT_GE(label->height(), 3 * label->fontMetrics().height());
    // Emptied first, so text left from earlier cannot make the comparison pass.
    QApplication::clipboard()->clear();
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), kLongPathMessage);
}

TEST(LogMsgBox, ShowMessageWaitsUntilOkCloses)
{
    QString shownMessage;
    // Starts as true so that the check below fails if the handler never runs.
    bool traceButtonShown = true;
    // Must be registered before ShowMessage, which returns only after the click on OK. Visibility
    // is read before that click, since closing hides the button anyway.
    OnNextModal([&](QWidget* modal) {
        shownMessage = modal->findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
        traceButtonShown = modal->findChild<QPushButton*>(QStringLiteral("butTrace"))->isVisible();
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("butOk")), Qt::LeftButton);
    });
    frmLogMsgBox::ShowMessage(QStringLiteral("Permission refusée (70)"), QString(), Level::Error);
    EXPECT_EQ(shownMessage, QStringLiteral("Permission refusée (70)"));
    EXPECT_FALSE(traceButtonShown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
