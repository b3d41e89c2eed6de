/*
 * Checks that a window's controls fit: it shows the window, lets its layout settle, then walks
 * down through the visible children. At each level the children must lie inside their container,
 * be large enough for their own content and not overlap one another, before the walk enters those
 * that hold further controls. These checks are non-fatal expectations, so one run reports every
 * misfit with the control's name and place. A scoped font change lets the same check run again
 * with larger text.
 */
#include "ui/LayoutCheck.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace pivaro::testing {

namespace {

// Builds a name that can be found in a failure message, adding the parents up to but not including
// the window. An unnamed QLabel in a frame named "fraTop" gives "QLabel (in fraTop)".
QString NameOf(const QWidget* widget)
{
    QString name =
        widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
    if (const QWidget* parent = widget->parentWidget(); parent && !parent->isWindow())
        name += QStringLiteral(" (in ") + NameOf(parent) + QLatin1Char(')');
    return name;
}

std::string Describe(const QWidget* widget) { return NameOf(widget).toStdString(); }

std::string Describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

std::string Describe(const QSize& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString();
}

QString Plain(QString text)
{
    // "&Convertir" shows as "Convertir", "&&" as "&".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    // The doubled ampersands are parked as \x01 by now, so this takes out only the shortcut marks:
    // "&A && B" becomes "A \x01 B", and the next step makes it "A & B".
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// A zero in `needed` leaves that direction unchecked, as callers do when only the height or only
// the width matters. An invalid size, such as the (-1, -1) Qt gives for a widget without a hint,
// means there is nothing to check.
void ExpectSizeHolds(const QWidget* control, const QSize& needed, const char* what)
{
    if (!needed.isValid())
        return;
    EXPECT_TRUE(control->width() >= needed.width() && control->height() >= needed.height())
        << Describe(control) << " is " << Describe(control->size()) << " but its " << what << " needs "
        << Describe(needed);
}

void ExpectLabelFits(const QLabel* label)
{
    if (!label->pixmap().isNull()) {
        // A picture drawn smaller than it is loses its details (the logo's text).
        const QSize picture = label->pixmap().deviceIndependentSize().toSize();
        // The size is in device-independent pixels, like the widget's: a 200 by 100 picture with a
        // pixel ratio of 2 needs 100 by 50.
        ExpectSizeHolds(label, picture, "picture");
        return;
    }
    if (label->text().isEmpty())
        return;
    if (label->wordWrap()) {
        EXPECT_GE(label->height(), label->heightForWidth(label->width()))
            << Describe(label) << ": its wrapped text \"" << label->text().toStdString() << "\" is cut at "
            << Describe(label->size());
        // Wrapping cannot break a word, so the width is checked on its own; the height was checked
        // just above and is passed as 0.
        ExpectSizeHolds(label, QSize(label->minimumSizeHint().width(), 0), "longest word");
    } else {
        // The temporary string behind c_str() lives until the end of this full expression, so the
        // pointer stays valid during the call.
        ExpectSizeHolds(label, label->sizeHint(), ("text \"" + label->text().toStdString() + "\"").c_str());
    }
}

// Checks the height for any line edit, but the width only for text shown as it is. In another echo
// mode the characters on screen are not those of text(), so measuring it would prove nothing.
void ExpectLineEditFits(const QLineEdit* edit)
{
    ExpectSizeHolds(edit, QSize(0, edit->minimumSizeHint().height()), "line");
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal)
        return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    // The style subtracts this frame from the contents, so a line edit without a frame must pass 0
    // or its room would come out too small.
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    // Qt keeps 2 pixels on each side of the text; the action buttons take their own place.
    int left = contents.left() + 2 + edit->textMargins().left();
    int right = contents.right() - 2 - edit->textMargins().right();
    // Action buttons are direct children of the line edit. One centred in the left half moves the
    // left limit past it, one in the right half pulls the right limit in: a button starting at x
    // 176 leaves 175 as the last usable column.
    for (const QWidget* button : edit->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!button->isVisible())
            continue;
        if (button->geometry().center().x() < edit->width() / 2)
            left = qMax(left, button->geometry().right() + 1);
        else
            right = qMin(right, button->x() - 1);
    }
    const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
    // Both limits are inclusive, hence the added 1: from 4 to 175 there is room for 172 pixels.
    EXPECT_LE(needed, right - left + 1) << Describe(edit) << ": its text \"" << edit->text().toStdString()
                                        << "\" needs " << needed << " pixels, it shows " << right - left + 1;
}

void ExpectComboFits(const QComboBox* combo)
{
    ExpectSizeHolds(combo, QSize(0, combo->minimumSizeHint().height()), "line");
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    // All items are measured, not just the current one, since any of them can be chosen later.
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        int width = combo->fontMetrics().horizontalAdvance(text);
        if (!combo->itemIcon(i).isNull())
            width += combo->iconSize().width() + 4;
        // The style adds its own frame and arrow to the bare text size, so the result compares
        // directly with the whole widget's width.
        const QSize needed = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                              QSize(width, combo->fontMetrics().height()), combo);
        EXPECT_LE(needed.width(), combo->width())
            << Describe(combo) << ": its item \"" << text.toStdString() << "\" needs " << needed.width() << " pixels";
    }
}

void ExpectTabsFit(const QTabWidget* tabs)
{
    const QTabBar* bar = tabs->tabBar();
    // A bar too narrow for its tabs scrolls them or cuts their texts.
    EXPECT_GE(bar->width(), bar->sizeHint().width())
        << Describe(tabs) << ": its tabs need " << bar->sizeHint().width() << " pixels, they have " << bar->width();
    // contains() wants the whole tab rectangle inside the bar, so a tab that is only partly
    // scrolled away fails too.
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i)))
            << Describe(tabs) << ": tab \"" << Plain(bar->tabText(i)).toStdString() << "\" is out of sight";
}

// Picks the measure that suits the control's type. Scroll areas other than those types get none,
// as their content may rightly be larger than they are.
void ExpectTextFits(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        ExpectLabelFits(label);
    else if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        ExpectLineEditFits(edit);
    else if (const auto* combo = qobject_cast<const QComboBox*>(control))
        ExpectComboFits(combo);
    else if (const auto* tabs = qobject_cast<const QTabWidget*>(control))
        ExpectTabsFit(tabs);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        ExpectSizeHolds(button, button->sizeHint(),
                        button->text().isEmpty() ? "icon"
                                                 : ("text \"" + Plain(button->text()).toStdString() + "\"").c_str());
    else if (qobject_cast<const QGroupBox*>(control) || !qobject_cast<const QAbstractScrollArea*>(control))
        // A group box's title; a composite control's parts.
        ExpectSizeHolds(control, control->minimumSizeHint(), "content");
}

// Qt gives its internal helper widgets such names, for example "qt_scrollarea_viewport"; their
// layout is Qt's business.
bool IsQtPart(const QWidget* widget) { return widget->objectName().startsWith(QStringLiteral("qt_")); }

// A box of controls: ours, or one of Qt's plain containers. Qt's own controls (a line edit and its
// action buttons, a combo box, a list) are checked whole.
bool IsContainer(const QWidget* widget)
{
    static const QStringList containers = {QStringLiteral("QWidget"),   QStringLiteral("QFrame"),
                                           QStringLiteral("QGroupBox"), QStringLiteral("QToolBar"),
                                           QStringLiteral("QSplitter"), QStringLiteral("QStackedWidget")};
    const QString className = QString::fromLatin1(widget->metaObject()->className());
    // The class name comes from the meta-object and includes the namespace, so a class of ours
    // does not begin with Q. A subclass without Q_OBJECT reports its base's name and is treated
    // like that base.
    return containers.contains(className) || !className.startsWith(QLatin1Char('Q'));
}

// Checks the visible controls inside `container`, then theirs.
void ExpectChildrenFit(const QWidget* window, const QWidget* container)
{
    std::vector<const QWidget*> controls;
    for (const QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Child windows have their own screen position and do not belong to this layout.
        // isVisibleTo ignores whether the window itself is shown and skips what is hidden inside
        // it.
        if (child->isWindow() || !child->isVisibleTo(window) || IsQtPart(child))
            continue;
        controls.push_back(child);
    }
    // In the container's own coordinates, the same ones its children's geometry uses.
    const QRect area = container->contentsRect();
    for (const QWidget* control : controls) {
        EXPECT_TRUE(area.contains(control->geometry()))
            << Describe(control) << " at " << Describe(control->geometry()) << " runs out of "
            << (container->isWindow() ? std::string("the window") : Describe(container)) << " (" << Describe(area)
            << ")";
        ExpectTextFits(control);
    }
    // Starting at i + 1 compares each pair once and no control with itself. Controls that only
    // touch pass: one 10 wide at x 0 does not intersect one at x 10.
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << Describe(controls[i]) << " at " << Describe(controls[i]->geometry()) << " overlaps "
                << Describe(controls[j]) << " at " << Describe(controls[j]->geometry());
    for (const QWidget* control : controls) {
        // Qt's own composite controls are checked whole; the pages and scrolled contents they hold are ours.
        if (const auto* tabs = qobject_cast<const QTabWidget*>(control)) {
            // Only the page in front is laid out for show; the pointer is null when there are no
            // tabs.
            if (const QWidget* page = tabs->currentWidget())
                ExpectChildrenFit(window, page);
        } else if (const auto* scroll = qobject_cast<const QScrollArea*>(control)) {
            // The content becomes the container in its turn, so its controls are held to its full
            // size and not to the part scrolled into view.
            if (const QWidget* content = scroll->widget(); content && content->isVisibleTo(window))
                ExpectChildrenFit(window, content);
        } else if (IsContainer(control)) {
            ExpectChildrenFit(window, control);
        }
    }
}

} // namespace

void ExpectLayoutFits(QWidget* window)
{
    ASSERT_NE(window, nullptr);
    SCOPED_TRACE(Describe(window));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Layouts settle through posted events.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The minimum hint of a window comes from its layout, so a window fixed smaller than its
    // controls need is reported here as a whole.
    ExpectSizeHolds(window, window->minimumSizeHint(), "layout");
    ExpectChildrenFit(window, window);
}

LargerFont::LargerFont(double factor) : saved_(QApplication::font())
{
    QFont larger = saved_;
    // A font set in pixels reports a point size of -1, so it is scaled by its pixel size instead.
    // With a factor of 1.5, 9 points become 13.5, and 13 pixels become 19.5, rounded to 20.
    if (larger.pointSizeF() > 0)
        larger.setPointSizeF(larger.pointSizeF() * factor);
    else
        larger.setPixelSize(qRound(larger.pixelSize() * factor));
    QApplication::setFont(larger);
}

// Puts back the font saved before the change, also when the scope is left early, so later tests do
// not inherit the larger one.
LargerFont::~LargerFont() { QApplication::setFont(saved_); }

// Runs the check twice, so it must be repeatable; the trace tells which font a failure belongs to.
void AtDefaultAndLargerFont(const std::function<void()>& check)
{
    {
        SCOPED_TRACE("default font");
        check();
    }
    {
        SCOPED_TRACE("font 150 %");
        // Needs a name: an unnamed temporary would be destroyed at the semicolon and the check
        // would run in the default font again.
        const LargerFont larger(1.5);
        check();
    }
}

} // namespace pivaro::testing
