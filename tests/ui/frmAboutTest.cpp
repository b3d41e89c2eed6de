/*
 * Checks the about box: the texts it builds from a fixed Info, its layout with short and long
 * maker texts, and what its links and its OK button do. The fixture builds the box anew for each
 * test beside a recording interface that collects the messages. A UrlRecorder receives the URLs of
 * a scheme while it is in scope, so a link is checked by the address it opens.
 */
#include "ui/frmAbout.h"
#include "ui/LayoutCheck.h"
#include "ui/LinkLabel.h"
#include "ui/ShippedDocument.h"
#include "ui/UiTestSupport.h"
#include "ui/UserGuide.h"

#include <QDir>
#include <QFileInfo>

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

// The minor number has two digits, so "2.10.3" shows that the numbers are joined as they are.
// makerMail and makerMailLink differ, which lets the tests tell the address displayed from the one
// the link opens.
frmAbout::Info Version2103()
{
    frmAbout::Info info;
    info.productName = QStringLiteral("Pivaro");
    info.major = 2;
    info.minor = 10;
    info.revision = 3;
    info.makerName = QStringLiteral("Atelier Logiciel");
    info.makerStreet = QStringLiteral("4 rue des Lices");
    info.makerTown = QStringLiteral("35000 Rennes");
    info.makerPhone = QStringLiteral("02 99 00 00 01");
    info.makerFax = QStringLiteral("02 99 00 00 02");
    info.makerMail = QStringLiteral("contact@atelier.example");
    info.makerMailLink = QStringLiteral("support@atelier.example");
    return info;
}

class AboutTest : public ::testing::Test
{
protected:
    // The result of findChild is used unchecked, so the name must be that of an existing label of
    // the box.
    QString Text(const char* name) { return about.findChild<QLabel*>(QLatin1String(name))->text(); }

    // Declared before the box, so it is there when the box is built and is destroyed after it.
    RecordingUserInterface ui;
    frmAbout about{nullptr, Version2103()};
};

TEST_F(AboutTest, ShowsTheVersionFromItsNumbersAndTheMaker)
{
    EXPECT_EQ(Text("lbl_NomApp"), QStringLiteral("Pivaro 2.10.3"));
    EXPECT_EQ(Text("lbl_company"), QStringLiteral("Réalisé par Atelier Logiciel"));
    EXPECT_EQ(Text("Label3"), QStringLiteral("4 rue des Lices"));
    EXPECT_EQ(Text("Label4"), QStringLiteral("35000 Rennes"));
    EXPECT_EQ(Text("Label5"), QStringLiteral("Tél : 02 99 00 00 01"));
    EXPECT_EQ(Text("Label6"), QStringLiteral("Fax : 02 99 00 00 02"));
    EXPECT_EQ(Text("lblMail"), QStringLiteral("contact@atelier.example"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("A propos"));
}

// The maker's texts come from the build: a long one widens the box rather than being cut.
TEST(AboutBox, LayoutFitsShortAndLongTexts)
{
    frmAbout::Info longer = Version2103();
    longer.makerName = QStringLiteral("Service informatique de la communauté d'agglomération");
    longer.makerMail = QStringLiteral("service.informatique@agglomeration.example");
    for (const frmAbout::Info& info : {Version2103(), longer}) {
        SCOPED_TRACE(info.makerName.toStdString());
        // The box is built within the callback, so it is laid out under the font in force at that
        // call.
        AtDefaultAndLargerFont([&] {
            frmAbout about(nullptr, info);
            ExpectLayoutFits(&about);
            // The logo at its own size, beside the texts.
            const QLabel* logo = about.findChild<QLabel*>(QStringLiteral("Image1"));
            // The pixmap's size is divided by its pixel ratio, so the check holds on a scaled
            // display too: 128 pixels at a ratio of 2 must show as 64.
            EXPECT_EQ(logo->size(), logo->pixmap().deviceIndependentSize().toSize());
        });
    }
}

TEST_F(AboutTest, TheBuildsOwnVersionComesFromTheProjectVersion)
{
    const frmAbout::Info info = frmAbout::Info::OfThisBuild();
    EXPECT_EQ(frmAbout::VersionLine(info), info.productName + QStringLiteral(" " PIVARO_VERSION));
}

TEST_F(AboutTest, MailLinkOpensTheMailAddressAndRestoresThePointer)
{
    {
        // Lives in a block of its own: the second click below must find no handler for mailto.
        UrlRecorder mail(QStringLiteral("mailto"));
        QTest::mouseClick(about.findChild<LinkLabel*>(QStringLiteral("lblMail")), Qt::LeftButton);
        ASSERT_EQ(mail.urls.size(), 1);
        EXPECT_EQ(mail.urls.first().toString(), QStringLiteral("mailto:support@atelier.example"));
        // Null once each override cursor has been restored; a pointer left over would stay on the
        // whole application.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(ui.shown.empty());
    }
    // No mail program here: the message gives the address and where the guide is.
    QTest::mouseClick(about.findChild<LinkLabel*>(QStringLiteral("lblMail")), Qt::LeftButton);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].message, QStringLiteral("Aucun programme de messagerie n'a pu être ouvert. Écrivez à "
                                                  "support@atelier.example.\n")
                                       + UserGuide::WhereItIs());
}

TEST_F(AboutTest, LicencesLinkOpensTheLicencesFileShippedWithTheProgram)
{
    EXPECT_EQ(Text("lblLicences"), QStringLiteral("Licences"));
    UrlRecorder files(QStringLiteral("file"));
    QTest::mouseClick(about.findChild<LinkLabel*>(QStringLiteral("lblLicences")), Qt::LeftButton);
    ASSERT_EQ(files.urls.size(), 1);
    const QString opened = files.urls.first().toLocalFile();
    // toLocalFile() gives forward slashes, so the path is converted before it is compared with the
    // native one.
    EXPECT_EQ(QDir::toNativeSeparators(opened), ShippedDocument::Find(QStringLiteral("licences.txt")));
    EXPECT_TRUE(QFileInfo(opened).isFile()) << opened.toStdString();
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(AboutTest, OkCloses)
{
    about.show();
    // The box is shown without exec(), so the click comes back here and result() can be read.
    // Accepted tells OK from a plain close, which rejects a dialog.
    QTest::mouseClick(about.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace
