#include "ui/FormLayout.h"

#include <QLabel>
#include <QWidget>
#include <algorithm>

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
    auto* label = qobject_cast<QLabel*>(widget);
    if (!label || label->sizeHint().width() <= rect.width()) {
        FitWidth(widget, rect.width());
        return;
    }
    // A label keeps the font of its neighbours and runs on below, from the same place.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->resize(rect.width(), std::max(rect.height(), label->heightForWidth(rect.width())));
}

} // namespace pivaro::FormLayout
