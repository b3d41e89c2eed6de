#include "ui/FormLayout.h"

#include <QFont>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace pivaro {

FormLayout::FormLayout(QWidget* form, double pointSize) : form_(form)
{
    QFont font = form->font();
    font.setPointSizeF(pointSize);
    form->setFont(font);
}

namespace {

double DpiOf(const QWidget* widget) { return widget->logicalDpiX() > 0 ? widget->logicalDpiX() : 96.0; }

} // namespace

int FormLayout::Pixels(int twips, const QWidget* widget)
{
    return static_cast<int>(std::lround(twips * DpiOf(widget) / 1440.0));
}

void FormLayout::SetDesignSize(QWidget* control, int width, int height)
{
    if (width > 0)
        control->setMinimumWidth(Pixels(width, control));
    if (height > 0)
        control->setMinimumHeight(Pixels(height, control));
}

int FormLayout::Px(int twips) const { return Pixels(twips, form_); }

QRect FormLayout::Rect(int left, int top, int width, int height) const
{
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

void FormLayout::Place(QWidget* control, int left, int top, int width, int height) const
{
    control->setGeometry(Rect(left, top, width, height));
}

void FormLayout::PlaceSizedToText(QLabel* label, int left, int top) const
{
    label->move(Px(left), Px(top));
    label->adjustSize();
}

void FormLayout::SetFixedClientSize(int width, int height) const { form_->setFixedSize(Px(width), Px(height)); }

void FormLayout::PlaceWrapped(QLabel* label, const QRect& rect) const
{
    label->setGeometry(rect);
    if (label->sizeHint().width() <= rect.width())
        return;
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->resize(rect.width(), std::max(rect.height(), label->heightForWidth(rect.width())));
}

void FormLayout::FitWidth(QWidget* control, int width)
{
    // Below this a text is no longer readable; it is then left as it is.
    constexpr double smallest = 6.5;
    QFont font = control->font();
    while (control->sizeHint().width() > width && font.pointSizeF() > smallest) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        control->setFont(font);
    }
}

} // namespace pivaro
