#pragma once
#include <QObject>

namespace pivaro {

// Enter presses the focused button, as Space does: Qt leaves Enter to a
// dialog's default button, and tool buttons answer to Space alone.
class ButtonKeys : public QObject
{
    Q_OBJECT
public:
    // Once for the application; every window calls it.
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace pivaro
