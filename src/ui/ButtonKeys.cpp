/*
 * Installs one event filter on the whole application that turns a plain Enter on an enabled,
 * focused button into a click and consumes the key press; other events pass on untouched.
 */
#include "ui/ButtonKeys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace pivaro {

void ButtonKeys::Install()
{
    // The application owns the filter, and the QPointer turns null when it is deleted, so a later
    // application gets its own.
    static QPointer<ButtonKeys> installed;
    QCoreApplication* application = QCoreApplication::instance();
    if (installed || !application)
        return;
    installed = new ButtonKeys(application);
    application->installEventFilter(installed);
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter on the numeric pad carries KeypadModifier, which must not count as a modifier; Shift
    // or Ctrl with Enter is still left alone.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!enter || modifiers != Qt::NoModifier || !button || !button->isEnabled() || !button->hasFocus())
        return false;
    button->click();
    return true;
}

} // namespace pivaro
