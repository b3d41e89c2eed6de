/*
 * Brings mouse, keyboard and assistive tools to one signal, Clicked. The first label made installs
 * an accessibility factory for the whole program, which describes each LinkLabel as a link; the
 * press action of that description calls Follow, which raises the same signal as a click or a key.
 */
#include "ui/LinkLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

namespace pivaro {

namespace {

// What assistive tools see of a link: its role and the action that follows it.
class AccessibleLink : public QAccessibleWidget
{
public:
    explicit AccessibleLink(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    void doAction(const QString& action) override
    {
        // Follow does not look at the enabled state, so a disabled link has to be stopped here.
        if (action == QAccessibleActionInterface::pressAction() && widget()->isEnabled())
            static_cast<LinkLabel*>(widget())->Follow();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {QStringLiteral("Entrée")}; }
};

// The name is the meta-object's, namespace included. A null result leaves other classes to Qt's
// other factories.
QAccessibleInterface* LinkFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("pivaro::LinkLabel") && object && object->isWidgetType())
        return new AccessibleLink(static_cast<LinkLabel*>(object));
    return nullptr;
}

} // namespace

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // The static's initializer runs once, however many links are made.
    static const bool factoryInstalled = (QAccessible::installFactory(&LinkFactory), true);
    (void)factoryInstalled;
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette blue = palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(blue);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text);
}

void LinkLabel::Follow() { emit Clicked(); }

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Pressing on the link and letting go outside it follows nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        emit Clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        event->accept();
        emit Clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace pivaro
