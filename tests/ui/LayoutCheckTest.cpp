// The layout check finds each kind of fault it is there for, and names the control.
#include "ui/LayoutCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pivaro::testing;

namespace {

// Returning the concrete type lets a case go on to configure what it has just placed. The parent
// comes before the geometry because a child's position is counted from its parent's top left
// corner. The parent owns the control from then on, so the plain `new` in the cases needs no
// delete.
template <class Control> Control* Placed(Control* control, QWidget* parent, const char* name, const QRect& place)
{
    control->setParent(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(place);
    return control;
}

TEST(LayoutCheck, FindsEachFaultAndNamesTheControl)
{
    // A row passes when `failure` occurs somewhere in the reported text. The fragments that end in
    // "needs" stop there because the size that follows depends on the font.
    const struct
    {
        const char* name;
        std::function<void(QWidget*)> build;
        const char* failure; // a part of the message, empty when the window fits
    } cases[] = {
        {"a laid out window",
         [](QWidget* window) {
             // The layout sizes these three controls itself, and the label, the edit and the
             // button become children of the window as they are added. This row is the counterpart
             // of all the others: a check that complained about everything would fail here.
             auto* column = new QVBoxLayout(window);
             column->addWidget(new QLabel(QStringLiteral("Dossier contenant les fichiers CSV")));
             column->addWidget(new QLineEdit(QStringLiteral("/srv/releves")));
             column->addWidget(new QPushButton(QStringLiteral("&Convertir !")));
         },
         ""},
        {"two controls over each other",
         [](QWidget* window) {
             // The first label covers y 10 to 29 and the second starts at 25, so they share five
             // rows of pixels.
             Placed(new QLabel(QStringLiteral("Tél")), window, "lblTel", QRect(10, 10, 60, 20));
             Placed(new QLabel(QStringLiteral("Fax")), window, "lblFax", QRect(10, 25, 60, 20));
         },
         "lblTel at 10,10 60x20 overlaps lblFax"},
        {"a control past the window's edge",
         [](QWidget* window) {
             // The label ends at 180 + 60 = 240, while the window built below is 200 wide.
             Placed(new QLabel(QStringLiteral("100 %")), window, "lblPercent", QRect(180, 10, 60, 20));
         },
         "lblPercent at 180,10 60x20 runs out of the window"},
        {"a control past its box's edge",
         [](QWidget* window) {
             // The label ends at 60 + 60 = 120: past the frame's 100 but well inside the window's
             // 200. Only a check against the direct parent can find it.
             auto* box = Placed(new QFrame, window, "boxCadre", QRect(0, 0, 100, 60));
             Placed(new QLabel(QStringLiteral("Rapport")), box, "lblRapport", QRect(60, 10, 60, 20));
         },
         "lblRapport (in boxCadre) at 60,10 60x20 runs out of boxCadre"},
        {"a label cut",
         [](QWidget* window) {
             Placed(new QLabel(QStringLiteral("A propos de ce programme")), window, "lblAbout", QRect(10, 10, 40, 20));
         },
         "lblAbout is 40x20 but its text \"A propos de ce programme\" needs"},
        {"a wrapped label cut below",
         [](QWidget* window) {
             // Wrapping at 120 pixels takes this sentence over several lines, and a height of 20
             // does not hold them. The width alone would not be a fault here.
             auto* label = Placed(new QLabel(QStringLiteral("Le référentiel n'a encore ni émetteur ni collectivité")),
                                  window, "lblNotice", QRect(10, 10, 120, 20));
             label->setWordWrap(true);
         },
         "lblNotice: its wrapped text"},
        {"a button cut",
         [](QWidget* window) {
             // The ampersand marks the shortcut letter and is not drawn, so the message must quote
             // the text without it.
             Placed(new QPushButton(QStringLiteral("&Administrer")), window, "butAdmin", QRect(10, 10, 30, 12));
         },
         "butAdmin is 30x12 but its text \"Administrer\" needs"},
        {"a picture drawn smaller than it is",
         [](QWidget* window) {
             // Scaled contents shrink the 64x48 picture to the label's 32x24, so nothing is cut
             // off and the fault shows only by comparing the two sizes.
             auto* logo = Placed(new QLabel, window, "imgLogo", QRect(10, 10, 32, 24));
             QPixmap picture(64, 48);
             picture.fill(Qt::blue);
             logo->setPixmap(picture);
             logo->setScaledContents(true);
         },
         "imgLogo is 32x24 but its picture needs 64x48"},
        {"a line edit's text cut",
         [](QWidget* window) {
             Placed(new QLineEdit(QStringLiteral("Quincaillerie Moderne et Fils")), window, "fldNom",
                    QRect(10, 10, 60, 30));
         },
         "fldNom: its text \"Quincaillerie Moderne et Fils\" needs"},
        {"a combo box item cut",
         [](QWidget* window) {
             // France, added first, becomes the current item and fits. The fault lies in an item
             // that is not on display, so the check has to measure the whole list.
             auto* combo = Placed(new QComboBox, window, "cboPays", QRect(10, 10, 70, 30));
             combo->addItems({QStringLiteral("France"), QStringLiteral("Royaume-Uni de Grande-Bretagne")});
         },
         "cboPays: its item \"Royaume-Uni de Grande-Bretagne\" needs"},
        {"tabs out of sight",
         [](QWidget* window) {
             // A tab bar that is too narrow scrolls its tabs instead of running out of its parent,
             // so the five titles have to be measured against the 200 pixels.
             auto* tabs = Placed(new QTabWidget, window, "tabs", QRect(0, 0, 200, 100));
             for (const char* title : {"&Paramètres", "&Emetteur", "&Collectivité", "&Fournisseurs", "CF&I"})
                 tabs->addTab(new QWidget, QString::fromUtf8(title));
         },
         "tabs: its tabs need"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each row keeps the controls of one case from overlapping those of the
        // next, and deleting it deletes the controls.
        auto window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("frmEssai"));
        // The edge cases above are worked out for 200x100, so changing this size changes what they
        // prove.
        window->resize(200, 100);
        c.build(window.get());
        ::testing::TestPartResultArray failures;
        {
            // While this object lives, failures go into the array instead of failing this test.
            // Its block must end before the expectations below, or their own failures would be
            // swallowed too.
            const ::testing::ScopedFakeTestPartResultReporter intercept(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            ExpectLayoutFits(window.get());
        }
        std::string messages;
        for (int i = 0; i < failures.size(); ++i)
            messages += failures.GetTestPartResult(i).message() + std::string("\n");
        // An empty fragment is found in any string, so the window that fits needs its own branch,
        // which demands that there be no message at all.
        if (*c.failure == '\0')
            EXPECT_EQ(messages, "");
        else
            EXPECT_NE(messages.find(c.failure), std::string::npos) << messages;
    }
}

// The larger font is the application's while it lives, and the default one comes back.
TEST(LayoutCheck, LargerFontIsTheApplicationsWhileItLives)
{
    const QFont before = QApplication::font();
    {
        const LargerFont larger(1.5);
        EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), before.pointSizeF() * 1.5);
        // The label has to be built inside this block: it shows that a new widget takes up the
        // larger font, beyond the application merely reporting it.
        QLabel label(QStringLiteral("Convertir"));
        EXPECT_DOUBLE_EQ(label.font().pointSizeF(), before.pointSizeF() * 1.5);
    }
    // Compares the whole font, not just its size, so family and weight must come back as well.
    EXPECT_EQ(QApplication::font(), before);
}

} // namespace
