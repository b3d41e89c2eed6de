#include "ui/FormLayout.h"

#include <QWidget>

namespace pivaro::FormLayout {

namespace {

// Below this a text is no longer readable; it is then left as it is.
constexpr double kSmallestPointSize = 6.5;

} // namespace

void FitWidth(QWidget* widget, int width)
{
    QFont font = widget->font();
    while (widget->sizeHint().width() > width && font.pointSizeF() > kSmallestPointSize) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        widget->setFont(font);
    }
}

void PlaceText(QWidget* widget, const QRect& rect)
{
    widget->setGeometry(rect);
    FitWidth(widget, rect.width());
}

} // namespace pivaro::FormLayout
