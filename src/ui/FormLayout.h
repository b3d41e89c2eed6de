#pragma once
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;

namespace pivaro {

// Places a window's controls from their design positions in twips (1440 to
// the inch, 15 to a pixel at 96 dpi), following the screen's logical dpi.
class FormLayout
{
public:
    // Gives `form` the windows' font: about the size of the original 8.25 pt
    // font, in the platform's default family.
    explicit FormLayout(QWidget* form, double pointSize = 8.0);

    // `control` becomes a child of the window, with its name and the name
    // that screen readers give it.
    template <class Control> Control* Add(Control* control, const char* name, const QString& accessibleName) const
    {
        control->setParent(form_);
        return Named(control, name, accessibleName);
    }
    // `control` with its name and the name that screen readers give it; the
    // layout it is put in makes it a child of its window.
    template <class Control> static Control* Named(Control* control, const char* name, const QString& accessibleName)
    {
        control->setObjectName(QLatin1String(name));
        control->setAccessibleName(accessibleName);
        return control;
    }
    // The design size in twips becomes the least size of `control`: what it
    // is at the default font, growing with a larger text. A 0 leaves that
    // side to the control.
    static void SetDesignSize(QWidget* control, int width, int height);

    int Px(int twips) const;
    // `twips` in pixels at the logical dpi of `widget`'s screen.
    static int Pixels(int twips, const QWidget* widget);
    QRect Rect(int left, int top, int width, int height) const;
    void Place(QWidget* control, int left, int top, int width, int height) const;
    // A label sized to its text.
    void PlaceSizedToText(QLabel* label, int left, int top) const;
    // A fixed client area: the window cannot be resized.
    void SetFixedClientSize(int width, int height) const;
    // A label placed as designed that, when its text is too wide for the
    // place, runs on below in the same font.
    void PlaceWrapped(QLabel* label, const QRect& rect) const;

    // Makes the font of `control` (a button, a tab bar) smaller until its
    // text fits `width`: the control keeps its designed size whatever the
    // default font of the desktop.
    static void FitWidth(QWidget* control, int width);

private:
    QWidget* form_;
};

} // namespace pivaro
