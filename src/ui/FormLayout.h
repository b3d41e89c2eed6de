#pragma once
#include <QString>
#include <QWidget>

// What the windows' layouts take from their design, in twips (1440 to the
// inch, 15 to a pixel at 96 dpi), following the screen's logical dpi.
namespace pivaro::FormLayout {

// `twips` in pixels at the logical dpi of `widget`'s screen.
int Pixels(int twips, const QWidget* widget);

// The design size in twips becomes the least size of `control`: what it is
// at the default font, growing with a larger text. A 0 leaves that side to
// the control.
void SetDesignSize(QWidget* control, int width, int height);

// `control` with its name and the name that screen readers give it; the
// layout it is put in makes it a child of its window.
template <class Control> Control* Named(Control* control, const char* name, const QString& accessibleName)
{
    control->setObjectName(QLatin1String(name));
    control->setAccessibleName(accessibleName);
    return control;
}

} // namespace pivaro::FormLayout
