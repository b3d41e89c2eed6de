#pragma once
#include <QRect>

class QWidget;

namespace pivaro::FormLayout {

// Window sizes are given in twips; 15 twips make a pixel at 96 dots per inch.
constexpr int Px(int twips) { return (twips + 7) / 15; }
inline QRect Twips(int x, int y, int width, int height) { return QRect(Px(x), Px(y), Px(width), Px(height)); }

// Makes the font of `widget` (a label, a button, a tab bar) smaller until its
// text fits `width`: the places of the controls stay as designed whatever the
// default font of the desktop.
void FitWidth(QWidget* widget, int width);
// Places a control that shows a text: a button's text is fitted as above, a
// label too wide for its place goes on below, on more lines.
void PlaceText(QWidget* widget, const QRect& rect);

} // namespace pivaro::FormLayout
