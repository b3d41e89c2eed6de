/*
 * Turns design sizes in twips into pixels and minimum sizes, falling back to 96 dpi when a widget
 * reports none.
 */
#include "ui/FormLayout.h"

#include <cmath>

namespace pivaro::FormLayout {

namespace {

double DpiOf(const QWidget* widget) { return widget->logicalDpiX() > 0 ? widget->logicalDpiX() : 96.0; }

} // namespace

// 375 twips at 120 dpi: 375 * 120 / 1440 = 31.25, so 31.
int Pixels(int twips, const QWidget* widget) { return static_cast<int>(std::lround(twips * DpiOf(widget) / 1440.0)); }

void SetDesignSize(QWidget* control, int width, int height)
{
    if (width > 0)
        control->setMinimumWidth(Pixels(width, control));
    if (height > 0)
        control->setMinimumHeight(Pixels(height, control));
}

} // namespace pivaro::FormLayout
