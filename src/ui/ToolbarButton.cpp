#include "ui/ToolbarButton.h"

#include <QAction>
#include <QKeySequence>
#include <QToolBar>

namespace pivaro {

QAction* AddToolbarButton(QToolBar& toolbar, QStyle::StandardPixmap icon, const QString& caption, const QString& key)
{
    QAction* action = toolbar.addAction(toolbar.style()->standardIcon(icon), caption);
    // A toolbar shows no mnemonic of its own: the action carries its Alt+letter.
    action->setShortcut(QKeySequence::mnemonic(caption));
    QWidget* button = toolbar.widgetForAction(action);
    button->setObjectName(key);
    QString name = caption;
    name.remove(QLatin1Char('&'));
    if (name.endsWith(QChar(0x2026)))
        name.chop(1);
    button->setAccessibleName(name);
    // A toolbar's buttons are left out of the Tab order by default.
    button->setFocusPolicy(Qt::StrongFocus);
    return action;
}

} // namespace pivaro
