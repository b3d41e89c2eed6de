// What every window of the program shares: a fixed frame without minimise or
// maximise button, one font, and an accessible name on each control.
#include "ui/UiTestSupport.h"
#include "ui/frmAbout.h"
#include "ui/frmConversion.h"
#include "ui/frmLogMsgBox.h"
#include "ui/frmMain.h"
#include "ui/frmProgress.h"

#include <QFont>
#include <functional>
#include <memory>
#include <optional>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

class WindowsTest : public ProgramFolderTest
{};

TEST_F(WindowsTest, FixedFramesAndAccessibleNamesOnEveryControl)
{
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> windows = {
        {"frmMain", [] { return new frmMain; }},
        {"frmConversion", [] { return new frmConversion; }},
        {"frmLogMsgBox",
         [] {
             auto* box = new frmLogMsgBox;
             box->Prepare(QStringLiteral("Disque plein (61)"), QStringLiteral("X.Y (line 10)"),
                          UserInterface::Level::Error);
             return box;
         }},
        {"frmProgress", [] { return new frmProgress; }},
        {"frmAbout", [] { return new frmAbout; }}};
    std::optional<QFont> firstFont;
    for (const auto& [name, make] : windows) {
        SCOPED_TRACE(name);
        std::unique_ptr<QWidget> window(make());
        // One font for every window: none stands out with a larger one.
        if (!firstFont)
            firstFont = window->font();
        EXPECT_EQ(window->font().pointSizeF(), firstFont->pointSizeF());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        EXPECT_EQ(window->objectName(), QString::fromUtf8(name));
        EXPECT_FALSE(window->windowTitle().isEmpty());
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
        // The main window alone goes to the task bar when minimised.
        EXPECT_EQ(bool(window->windowFlags() & Qt::WindowMinimizeButtonHint), window->objectName() == "frmMain");
        // The window's controls, and the named parts of ours (not those of Qt's own widgets).
        for (const QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_FALSE(control->objectName().isEmpty()) << control->metaObject()->className();
        for (const QWidget* control : window->findChildren<QWidget*>()) {
            if (control->objectName().isEmpty() || control->objectName().startsWith(QStringLiteral("qt_")))
                continue;
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
        }
    }
}

} // namespace
