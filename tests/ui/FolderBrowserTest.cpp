/*
 * Drives a folder browser, made of a text box and a browse button, with simulated clicks, keys,
 * drags and resizes, and checks its text, its Change signals and its geometry. The fixture puts
 * one browser in a shown, active window and swaps the folder dialog for a function that records
 * how it was called and returns the string the test put in its answer. A test therefore sets the
 * text and the answer first, acts on the child widgets, then reads the browser's text, the
 * recorded arguments and the signal count. The last test opens the system folder dialog itself to
 * check its French wording.
 */
#include "ui/FolderBrowser.h"
#include "ui/QtTranslation.h"
#include "ui/UiTestSupport.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPalette>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace pivaro;

namespace {

// Creates a one-byte file, closed when the QFile goes out of scope. The ASSERT returns from this
// helper only: a file that cannot be opened fails the test, but the caller goes on.
void WriteBytes(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A folder browser in a window, whose dialog answers what the test says.
class FolderBrowserTest : public ::testing::Test
{
protected:
    // The window has to be active before a test body runs, because the key and focus checks depend
    // on it. If activation times out, the ASSERT fails here and googletest skips the body.
    void SetUp() override
    {
        window.resize(400, 100);
        // The window owns the browser as its child and deletes it, so the fixture keeps a plain
        // pointer.
        browser = new FolderBrowser(&window);
        browser->setGeometry(8, 32, 321, 25);
        browser->SetFolderDialog([this](QWidget* owner, const QString& title, const QString& start) {
            ++dialogs;
            dialogOwner = owner;
            dialogTitle = title;
            dialogStart = start;
            return answer;
        });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Both lookups go by object name and give null if the name is not found; the tests use the
    // result unchecked.
    QLineEdit* Text() { return browser->findChild<QLineEdit*>(QStringLiteral("txtFolder")); }
    QToolButton* Button() { return browser->findChild<QToolButton*>(QStringLiteral("cmdBrowse")); }

    QWidget window;
    FolderBrowser* browser = nullptr;
    // What the replaced dialog returns. It starts as a null string, which stands for a cancelled
    // dialog, so a test that leaves it alone cancels each time.
    QString answer;
    int dialogs = 0;
    QWidget* dialogOwner = nullptr;
    QString dialogTitle;
    QString dialogStart;
};

TEST_F(FolderBrowserTest, CancellingKeepsTheTextAndRaisesNoChange)
{
    browser->setText(QStringLiteral("/srv/releves"));
    // The spy is created after setText, so the change raised by the starting text is not counted.
    QSignalSpy changes(browser, &FolderBrowser::Change);
    answer = QString();
    QTest::mouseClick(Button(), Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(dialogTitle, QStringLiteral("Veuillez sélectionner un dossier."));
    EXPECT_EQ(dialogOwner, &window);
    EXPECT_EQ(browser->text(), QStringLiteral("/srv/releves"));
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(FolderBrowserTest, ChoosingAnotherFolderRaisesOneChangeAndKeepsTheFocus)
{
    browser->setText(QStringLiteral("/srv/releves"));
    QSignalSpy changes(browser, &FolderBrowser::Change);
    answer = QStringLiteral("/srv/compta/mars");
    QTest::mouseClick(Button(), Qt::LeftButton);
    // The dialog's answer is shown with the system's separators.
    EXPECT_EQ(browser->text(), QDir::toNativeSeparators(QStringLiteral("/srv/compta/mars")));
    EXPECT_EQ(changes.count(), 1);
    // The click went to the button, yet the keyboard focus must be in the text box afterwards.
    EXPECT_TRUE(Text()->hasFocus());

    // The folder already shown changes nothing.
    QTest::mouseClick(Button(), Qt::LeftButton);
    EXPECT_EQ(changes.count(), 1);
}

// The answer stays null here, so each click cancels the dialog and only the start folder it
// received matters. A missing path climbs to the nearest existing folder: "/Relevés/mars/2026"
// goes up two levels to "/Relevés". A file gives the folder that holds it, and blank or empty text
// gives an empty start.
TEST_F(FolderBrowserTest, DialogStartsAtTheTypedFolderOrTheNearestAboveIt)
{
    QTemporaryDir root;
    const QString folder = QDir::cleanPath(root.path());
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Relevés")));
    WriteBytes(folder + QStringLiteral("/Relevés/releve.csv"));
    const struct
    {
        QString typed;
        QString start;
    } cases[] = {{folder + QStringLiteral("/Relevés"), folder + QStringLiteral("/Relevés")},
                 {folder + QStringLiteral("/Relevés/mars/2026"), folder + QStringLiteral("/Relevés")},
                 {folder + QStringLiteral("/Relevés/releve.csv"), folder + QStringLiteral("/Relevés")},
                 {QStringLiteral("   "), QString()},
                 {QString(), QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        browser->setText(c.typed);
        QTest::mouseClick(Button(), Qt::LeftButton);
        EXPECT_EQ(dialogStart, c.start);
    }
}

// Only a single local URL that exists is taken: a folder as it is, a file as the folder around it,
// which is why both taken cases expect the same text. A missing path, a web address, two URLs at
// once and plain text leave the field alone.
TEST_F(FolderBrowserTest, DroppedFolderReplacesTheText)
{
    QTemporaryDir root;
    const QString folder = QDir::cleanPath(root.path());
    WriteBytes(folder + QStringLiteral("/releve.csv"));
    const struct
    {
        QList<QUrl> urls;
        QString text; // the data's plain text, when no URL
        // Decides two checks: whether the drag is accepted on entry, and whether the drop changes
        // the text.
        bool taken;
    } cases[] = {{{QUrl::fromLocalFile(folder)}, QString(), true},
                 {{QUrl::fromLocalFile(folder + QStringLiteral("/releve.csv"))}, QString(), true},
                 {{QUrl::fromLocalFile(folder + QStringLiteral("/absent"))}, QString(), false},
                 {{QUrl(QStringLiteral("https://example.org/releves"))}, QString(), false},
                 {{QUrl::fromLocalFile(folder), QUrl::fromLocalFile(QDir::tempPath())}, QString(), false},
                 {{}, QStringLiteral("/srv/autre"), false}};
    // The same cases run over the text box and over the window around it; the window takes drops
    // through AcceptDropsOn, called before the first event.
    QWidget* areas[] = {Text(), &window};
    browser->AcceptDropsOn(&window);
    for (QWidget* area : areas) {
        for (const auto& c : cases) {
            SCOPED_TRACE((area == &window ? "window " : "field ") + QUrl::toStringList(c.urls).join(' ').toStdString());
            // Put back for each case, so a refused drop shows as this text unchanged and not as
            // what the case before left.
            browser->setText(QStringLiteral("/srv/releves"));
            // The events hold only a pointer to this data, so it has to outlive both of them.
            QMimeData data;
            if (!c.urls.isEmpty())
                data.setUrls(c.urls);
            else
                data.setText(c.text);
            const QPoint at = area->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            // sendEvent delivers at once, so the accepted flag can be read on the next line. The
            // enter event comes before the drop, as in a real drag.
            QCoreApplication::sendEvent(area, &enter);
            EXPECT_EQ(enter.isAccepted(), c.taken);
            QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(area, &drop);
            EXPECT_EQ(browser->text(), c.taken ? QDir::toNativeSeparators(folder) : QStringLiteral("/srv/releves"));
        }
    }
}

TEST_F(FolderBrowserTest, DownOffersTheRecentFoldersAndOneChosenReplacesTheText)
{
    QCompleter* recent = browser->RecentFoldersList();
    Text()->setFocus();
    QTest::keyClick(Text(), Qt::Key_Down);
    EXPECT_FALSE(recent->popup()->isVisible()) << "no list without recent folders";

    browser->SetRecentFolders({QStringLiteral("/srv/mars"), QStringLiteral("/srv/février")});
    // Only "/srv/mars" begins with this text, so a list filtered by it would have one row; the
    // check below wants both.
    browser->setText(QStringLiteral("/srv/m"));
    QTest::keyClick(Text(), Qt::Key_Down);
    ASSERT_TRUE(recent->popup()->isVisible());
    // The whole list, whatever the text typed.
    EXPECT_EQ(recent->popup()->model()->rowCount(), 2);
    // The first Down goes to the first entry and the second to "/srv/février", which Return then
    // chooses.
    QTest::keyClick(recent->popup(), Qt::Key_Down);
    QTest::keyClick(recent->popup(), Qt::Key_Down);
    QTest::keyClick(recent->popup(), Qt::Key_Return);
    EXPECT_EQ(browser->text(), QStringLiteral("/srv/février"));
    EXPECT_EQ(dialogs, 0);
}

// Of the three entries made, "Rapports" fails on its first letters and "Relevé isolé.csv" matches
// but is a file. The lower-case "rel" must still find "Relevés de mars", so case does not count.
TEST_F(FolderBrowserTest, TypingCompletesFolderNamesOnly)
{
    QTemporaryDir root;
    const QString folder = QDir::cleanPath(root.path());
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Relevés de mars")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Rapports")));
    WriteBytes(folder + QStringLiteral("/Relevé isolé.csv"));
    Text()->setFocus();
    browser->setText(folder + QLatin1Char('/'));
    QTest::keyClicks(Text(), QStringLiteral("rel"));
    QCompleter* completion = browser->FolderCompletion();
    ASSERT_TRUE(completion->popup()->isVisible());
    QStringList offered;
    // setCurrentRow returns false past the last row, which ends the loop once all completions are
    // collected.
    for (int i = 0; completion->setCurrentRow(i); ++i)
        offered.append(completion->currentCompletion());
    EXPECT_EQ(offered, QStringList(folder + QStringLiteral("/Relevés de mars")));
}

TEST_F(FolderBrowserTest, AltDownOpensTheDialog)
{
    answer = QStringLiteral("/");
    Text()->setFocus();
    QTest::keyClick(Text(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(browser->text(), QDir::toNativeSeparators(QStringLiteral("/")));
    // Without Alt, and with no recent folders set, the key must not open the dialog a second time.
    QTest::keyClick(Text(), Qt::Key_Down);
    EXPECT_EQ(dialogs, 1);
}

TEST_F(FolderBrowserTest, SettingTypingAndTheSameTextAgain)
{
    QSignalSpy changes(browser, &FolderBrowser::Change);
    browser->setText(QStringLiteral("/srv"));
    EXPECT_EQ(changes.count(), 1);
    browser->setText(QStringLiteral("/srv"));
    EXPECT_EQ(changes.count(), 1);
    // Each typed character raises its own change: one from the first setText, none from the
    // repeated one, then two for "/" and "a", three in all.
    QTest::keyClicks(Text(), QStringLiteral("/a"));
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(browser->text(), QStringLiteral("/srv/a"));
}

TEST_F(FolderBrowserTest, ResizingWidensTheTextAndKeepsTheButtonAtTheRightEdge)
{
    // Both rectangles are taken at the 321 by 25 size from SetUp and serve as the reference. At
    // 421 by 31 the button keeps its width and becomes 31 high, while the text box gains 100
    // pixels in width and is 29 high.
    const QRect button = Button()->geometry();
    const QRect text = Text()->geometry();
    for (const QSize& size : {QSize(321, 25), QSize(421, 31)}) {
        browser->resize(size);
        // The button whole, from top to bottom at the right edge; the text box left of it, inside the frame.
        EXPECT_EQ(Button()->geometry(), QRect(size.width() - button.width(), 0, button.width(), size.height()));
        EXPECT_GE(Button()->width(), Button()->sizeHint().width());
        EXPECT_EQ(Text()->geometry(), QRect(1, 1, text.width() + size.width() - 321, size.height() - 2));
        // right() is the last column inside the rectangle, so this keeps the column just before
        // the button free for the separator line.
        EXPECT_LT(Text()->geometry().right(), Button()->x() - 1);
    }
}

TEST_F(FolderBrowserTest, SeparatorLineLeftOfTheButton)
{
    const QImage image = browser->grab().toImage();
    // The column just left of the button, read at row 12, the middle of the 25 rows SetUp gives
    // the browser.
    const int x = Button()->x() - 1;
    EXPECT_EQ(image.pixelColor(x, 12), browser->palette().color(QPalette::Light));
}

TEST_F(FolderBrowserTest, TooltipAndAccessibleNameReachTheTextBox)
{
    // A local child of the window: it is destroyed at the end of the test, before the window, and
    // takes itself off the parent's list, so it is not deleted twice.
    FolderBrowser other(&window);
    other.setToolTip(QStringLiteral("Dossier des relevés"));
    other.setAccessibleName(QStringLiteral("Dossier contenant les fichiers CSV à convertir :"));
    other.show();
    auto* text = other.findChild<QLineEdit*>(QStringLiteral("txtFolder"));
    EXPECT_EQ(text->toolTip(), QStringLiteral("Dossier des relevés"));
    EXPECT_EQ(text->accessibleName(), QStringLiteral("Dossier contenant les fichiers CSV à convertir :"));
}

// The system's folder dialog speaks French once Qt's French catalogue is installed.
TEST(FolderDialogTest, ItsButtonsAndLabelsAreFrench)
{
    QtTranslation french;
    ASSERT_TRUE(french.Install()) << "Qt's French catalogue was not found (qt6-translations-l10n)";
    QStringList buttons;
    QString lookIn;
    // Has to be set up before the dialog call below, which does not return until the dialog is
    // closed. The callback reads the texts from the open dialog and then closes it.
    pivaro::testing::OnNextModal([&](QWidget* modal) {
        for (const QPushButton* button : modal->findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
            buttons.append(button->text());
        lookIn = modal->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
        modal->close();
    });
    FolderBrowser::SystemFolderDialog(nullptr, QStringLiteral("Veuillez sélectionner un dossier."), QDir::tempPath());
    // The ampersand marks the shortcut key and is part of the button's text. Had the callback not
    // run, the list would be empty and this would fail.
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("&Choisir"), QStringLiteral("Annuler")}));
    EXPECT_EQ(lookIn, QStringLiteral("Voir dans :"));
}

} // namespace
