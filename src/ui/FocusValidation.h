#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace pivaro {

// The check of a field when the user leaves it for another control of the
// same window. When `isValid` says no, `onInvalid` runs (it tells the user),
// the focus goes back to the field, and the click that took it away does
// nothing. Leaving for an excluded control (Annuler, a "Supprimer" button)
// or for another window checks nothing.
class FocusValidation : public QObject
{
public:
    FocusValidation(QWidget* field, std::function<bool()> isValid, std::function<void()> onInvalid);

    void Exclude(QWidget* control) { excluded_.append(control); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TakesPartIn(const QWidget* newFocus) const;
    void Refuse();

    QWidget* field_;
    std::function<bool()> isValid_;
    std::function<void()> onInvalid_;
    QList<QPointer<QWidget>> excluded_;
    bool swallowPress_ = false;
};

} // namespace pivaro
