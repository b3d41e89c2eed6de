#include "ui/FolderBrowser.h"

#include <QDir>
#include <QLineEdit>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace pivaro;

namespace {

// A folder browser in a window, whose dialog answers what the test says.
class FolderBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 100);
        browser = new FolderBrowser(&window);
        browser->setGeometry(8, 32, 321, 25);
        browser->SetFolderDialog([this](QWidget* owner, const QString& title) {
            ++dialogs;
            dialogOwner = owner;
            dialogTitle = title;
            return answer;
        });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QLineEdit* Text() { return browser->findChild<QLineEdit*>(QStringLiteral("txtFolder")); }
    QToolButton* Button() { return browser->findChild<QToolButton*>(QStringLiteral("cmdBrowse")); }

    QWidget window;
    FolderBrowser* browser = nullptr;
    QString answer;
    int dialogs = 0;
    QWidget* dialogOwner = nullptr;
    QString dialogTitle;
};

TEST_F(FolderBrowserTest, CancellingKeepsTheTextAndRaisesNoChange)
{
    browser->setText(QStringLiteral("/srv/releves"));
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
    EXPECT_TRUE(Text()->hasFocus());

    // The folder already shown changes nothing.
    QTest::mouseClick(Button(), Qt::LeftButton);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(FolderBrowserTest, AltDownOpensTheDialog)
{
    answer = QStringLiteral("/");
    Text()->setFocus();
    QTest::keyClick(Text(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(browser->text(), QDir::toNativeSeparators(QStringLiteral("/")));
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
    QTest::keyClicks(Text(), QStringLiteral("/a"));
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(browser->text(), QStringLiteral("/srv/a"));
}

TEST_F(FolderBrowserTest, ResizingWidensTheTextAndKeepsTheButtonAtTheRightEdge)
{
    EXPECT_EQ(Button()->geometry(), QRect(303, 0, 18, 25));
    EXPECT_EQ(Text()->geometry(), QRect(1, 1, 300, 23));
    browser->resize(421, 25);
    EXPECT_EQ(Button()->geometry(), QRect(403, 0, 18, 25));
    EXPECT_EQ(Text()->geometry(), QRect(1, 1, 400, 23));
}

TEST_F(FolderBrowserTest, SeparatorLineLeftOfTheButton)
{
    const QImage image = browser->grab().toImage();
    const int x = Button()->x() - 1;
    EXPECT_EQ(image.pixelColor(x, 12), browser->palette().color(QPalette::Light));
}

TEST_F(FolderBrowserTest, TooltipAndAccessibleNameReachTheTextBox)
{
    FolderBrowser other(&window);
    other.setToolTip(QStringLiteral("Dossier des relevés"));
    other.setAccessibleName(QStringLiteral("Dossier contenant les fichiers CSV à convertir :"));
    other.show();
    auto* text = other.findChild<QLineEdit*>(QStringLiteral("txtFolder"));
    EXPECT_EQ(text->toolTip(), QStringLiteral("Dossier des relevés"));
    EXPECT_EQ(text->accessibleName(), QStringLiteral("Dossier contenant les fichiers CSV à convertir :"));
}

} // namespace
