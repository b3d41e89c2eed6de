#pragma once
#include <QLabel>

namespace pivaro {

// A label that acts as a link: blue, underlined, hand pointer; a click, or
// Enter or Space while it has the focus, raises Clicked.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace pivaro
