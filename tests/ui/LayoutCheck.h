#pragma once
// What a user sees of a window's layout, at the desktop's font and at a
// larger one: every control inside its parent, none over another, every text
// whole. Tests whose name holds "LayoutFits" run a second time with
// QT_SCALE_FACTOR=1.5 (see CMakeLists.txt).
#include <QFont>
#include <QWidget>
#include <functional>

namespace pivaro::testing {

// Shows `window` and adds a failure, naming the control by its objectName,
// for each visible control that lies outside its parent's area, overlaps a
// sibling, or is too small for its text.
void ExpectLayoutFits(QWidget* window);

// The application's font `factor` times larger while it lives: the texts of
// a 150 % desktop at 96 dpi. Windows built meanwhile take it up.
class LargerFont
{
public:
    explicit LargerFont(double factor);
    ~LargerFont();
    LargerFont(const LargerFont&) = delete;
    LargerFont& operator=(const LargerFont&) = delete;

private:
    QFont saved_;
};

// Runs `check` at the application's font, then at a font 1.5 times larger,
// each under a trace that says which.
void AtDefaultAndLargerFont(const std::function<void()>& check);

} // namespace pivaro::testing
