/*
 * Shows one message in a modal box, with an icon for its level and, when a trace is supplied, a
 * button that unfolds it. ShowMessage drives the whole sequence: it builds a new box, has Prepare
 * fill it, then blocks in exec until the box is closed. The label holds a copy of the message
 * prepared for wrapping, so copying goes through an event filter that converts the text back
 * first. The expanded state, the button's caption and the trace's visibility change together in
 * SetTraceExpanded, and the layout then resizes the window.
 */
#include "ui/frmLogMsgBox.h"

#include "ui/ButtonKeys.h"
#include "ui/FormLayout.h"
#include "ui/MessageText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace pivaro {

namespace {

// Error and Fatal leave the switch by break and share the critical icon with any value outside the
// enumeration.
QStyle::StandardPixmap IconOf(UserInterface::Level level)
{
    switch (level) {
        case UserInterface::Level::Information: return QStyle::SP_MessageBoxInformation;
        case UserInterface::Level::Warning: return QStyle::SP_MessageBoxWarning;
        case UserInterface::Level::Error:
        case UserInterface::Level::Fatal: break;
    }
    return QStyle::SP_MessageBoxCritical;
}

// Gives the icon its accessible name, which tells apart what the picture cannot: Fatal reads
// "Erreur fatale" and Error "Erreur", though both show the same icon.
QString LevelName(UserInterface::Level level)
{
    switch (level) {
        case UserInterface::Level::Information: return QStringLiteral("Information");
        case UserInterface::Level::Warning: return QStringLiteral("Avertissement");
        case UserInterface::Level::Fatal: return QStringLiteral("Erreur fatale");
        case UserInterface::Level::Error: break;
    }
    return QStringLiteral("Erreur");
}

} // namespace

frmLogMsgBox::frmLogMsgBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmLogMsgBox"));
    ButtonKeys::Install();
    setWindowTitle(QStringLiteral("pivaro - Message"));
    setAccessibleName(windowTitle());

    // The name given here is provisional: Prepare replaces it with that of the actual level.
    imgLevel = FormLayout::Named(new QLabel, "imgLevel", LevelName(Level::Error));
    imgLevel->setAlignment(Qt::AlignCenter);
    FormLayout::SetDesignSize(imgLevel, 1095, 1095);
    lblMessage = FormLayout::Named(new QLabel, "lblMessage", QStringLiteral("Message"));
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Without this, QLabel guesses the format, and a message containing something like HTML tags
    // would be rendered as rich text.
    lblMessage->setTextFormat(Qt::PlainText);
    // What the user copies is the message itself, without its break opportunities.
    lblMessage->installEventFilter(this);
    // The box keeps its width: a long message runs on below and moves the buttons down.
    lblMessage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FormLayout::SetDesignSize(lblMessage, 5535, 1455);
    butOk = FormLayout::Named(new QPushButton(QStringLiteral("&OK")), "butOk", QStringLiteral("OK"));
    butOk->setDefault(true);
    butTrace = FormLayout::Named(new QPushButton(QStringLiteral("&Trace >>")), "butTrace", QStringLiteral("Trace"));
    // Push buttons in a dialog are auto-default unless told otherwise, and would become the
    // default on taking focus; OK has to remain the default.
    butTrace->setAutoDefault(false);
    for (QPushButton* button : {butOk, butTrace})
        FormLayout::SetDesignSize(button, 1695, 375);
    fldTrace = FormLayout::Named(new QPlainTextEdit, "fldTrace", QStringLiteral("Trace de l'erreur"));
    fldTrace->setReadOnly(true);
    // Trace lines stay whole and scroll sideways.
    fldTrace->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette face = fldTrace->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    fldTrace->setPalette(face);
    // Its design height; a longer trace scrolls.
    fldTrace->setFixedHeight(FormLayout::Pixels(1575, fldTrace));
    fldTrace->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    fldTrace->hide();

    // The icon beside the message, the buttons at the bottom right (OK alone takes the trace's
    // place), the trace under them once shown.
    const auto px = [this](int twips) { return FormLayout::Pixels(twips, this); };
    auto* message = new QHBoxLayout;
    message->setSpacing(px(105));
    message->addWidget(imgLevel, 0, Qt::AlignTop);
    message->addWidget(lblMessage, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(px(105));
    buttons->addStretch(1);
    buttons->addWidget(butOk);
    buttons->addWidget(butTrace);
    auto* trace = new QVBoxLayout;
    trace->setSpacing(px(225));
    trace->addLayout(buttons);
    trace->addWidget(fldTrace);
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(px(120), px(120), px(135), px(120));
    window->setSpacing(px(105));
    window->addLayout(message);
    window->addLayout(trace);
    // Ties the window to its layout's size hint: this is what makes it grow and shrink with the
    // trace, and the user cannot resize it.
    window->setSizeConstraint(QLayout::SetFixedSize);

    connect(butOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(butTrace, &QPushButton::clicked, this, [this] { butTrace_Click(); });
}

void frmLogMsgBox::ShowMessage(const QString& message, const QString& trace, Level level, QWidget* parent)
{
    // The box is the failure handling of the others: its own failures are ignored.
    try {
        // With neither a parent nor an active window, the box simply has no parent.
        frmLogMsgBox box(parent ? parent : QApplication::activeWindow());
        box.Prepare(message, trace, level);
        box.exec();
    } catch (...) {
    }
}

// Has to run before exec. The accessible name takes the message as received, the label its
// wrappable form.
void frmLogMsgBox::Prepare(const QString& message, const QString& trace, Level level)
{
    lblMessage->setText(MessageText::Wrappable(message));
    lblMessage->setAccessibleName(message);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    imgLevel->setPixmap(style()->standardIcon(IconOf(level), nullptr, this).pixmap(iconSize, iconSize));
    imgLevel->setAccessibleName(LevelName(level));
    fldTrace->setPlainText(trace);

    // An empty trace leaves OK alone, with no way to unfold an empty field.
    butTrace->setVisible(!trace.isEmpty());
    SetTraceExpanded(false);
}

// Returning true keeps the event from the label, whose own copy and context menu would put the
// wrappable text on the clipboard.
bool frmLogMsgBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != lblMessage)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        CopyMessage();
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("&Copier"), this, [this] { CopyMessage(); });
        // Blocks until the menu closes, so the local menu outlives its use.
        menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmLogMsgBox::CopyMessage()
{
    // With nothing selected, the whole message is copied.
    const QString selected = lblMessage->selectedText();
    QApplication::clipboard()->setText(MessageText::Plain(selected.isEmpty() ? lblMessage->text() : selected));
}

void frmLogMsgBox::butTrace_Click() { SetTraceExpanded(!traceExpanded_); }

// Visibility must change before the layout is activated, since the new height is computed from
// what is visible.
void frmLogMsgBox::SetTraceExpanded(bool expanded)
{
    traceExpanded_ = expanded;
    butTrace->setText(expanded ? QStringLiteral("<< &Trace") : QStringLiteral("&Trace >>"));
    fldTrace->setVisible(expanded);
    // The window takes its new height now, not at the next turn of the event loop.
    layout()->activate();
}

} // namespace pivaro
