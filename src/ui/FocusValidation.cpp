#include "ui/FocusValidation.h"

#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

namespace pivaro {

FocusValidation::FocusValidation(QWidget* field, std::function<bool()> isValid, std::function<void()> onInvalid)
    : QObject(field), field_(field), isValid_(std::move(isValid)), onInvalid_(std::move(onInvalid))
{
    // The application's filter sees the field's focus events and, after the focus moved, the press that moved it.
    qApp->installEventFilter(this);
}

bool FocusValidation::TakesPartIn(const QWidget* newFocus) const
{
    if (!newFocus || newFocus == field_ || newFocus->window() != field_->window())
        return false;
    for (const QPointer<QWidget>& control : excluded_)
        if (control && (control == newFocus || control->isAncestorOf(newFocus)))
            return false;
    return true;
}

bool FocusValidation::eventFilter(QObject* watched, QEvent* event)
{
    if (swallowPress_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        swallowPress_ = false;
        return true;
    }
    if (watched != field_ || event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // The user moving on; not a message box or another program taking the focus.
    const bool byUser = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
                        || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    if (!byUser || !TakesPartIn(QApplication::focusWidget()) || isValid_())
        return false;
    swallowPress_ = reason == Qt::MouseFocusReason;
    // Told once the focus change is over: a message box opened in the middle of it would take part in it.
    QMetaObject::invokeMethod(
        this, [this] { Refuse(); }, Qt::QueuedConnection);
    return false;
}

void FocusValidation::Refuse()
{
    swallowPress_ = false;
    if (!field_->isVisible())
        return;
    onInvalid_();
    field_->setFocus(Qt::OtherFocusReason);
}

} // namespace pivaro
