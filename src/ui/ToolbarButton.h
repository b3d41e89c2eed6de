#pragma once
#include <QString>
#include <QStyle>

class QAction;
class QToolBar;

namespace pivaro {

// An action of a tab's toolbar shown as a button that answers to the
// Alt+letter of its caption, has its place in the Tab order, is named `key`
// and is read by its caption without "&" nor a closing "…".
QAction* AddToolbarButton(QToolBar& toolbar, QStyle::StandardPixmap icon, const QString& caption, const QString& key);

} // namespace pivaro
