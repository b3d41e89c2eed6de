#pragma once
#include <QLabel>

namespace pivaro {

// A label that acts as a link: blue, underlined, hand pointer; a click, or
// Enter or Space while it has the focus, raises Clicked. Assistive tools see
// a link named by its text, with a press action that follows it.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

    // Follows the link, as a click does.
    void Follow();

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace pivaro
