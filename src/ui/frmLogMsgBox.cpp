#include "ui/frmLogMsgBox.h"

#include "ui/ButtonKeys.h"
#include "ui/FormLayout.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace pivaro {

namespace {

// Design places, in twips.
constexpr int kOkLeft = 3360, kTraceButtonLeft = 5160, kButtonTop = 1680, kButtonWidth = 1695, kButtonHeight = 375;
constexpr int kTraceTop = 2280, kTraceHeight = 1575;
constexpr int kMessageHeight = 1455;
// The original ends the window 600 twips below a control, counting its
// caption and borders (480 twips): the client area ends 120 twips below.
constexpr int kBottomMargin = 600 - 480;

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
                          | Qt::MSWindowsFixedSizeDialogHint),
      layout_(this)
{
    const FormLayout& layout = layout_;
    setObjectName(QStringLiteral("frmLogMsgBox"));
    ButtonKeys::Install();
    setWindowTitle(QStringLiteral("pivaro - Message"));
    setAccessibleName(windowTitle());

    imgLevel = layout.Add(new QLabel, "imgLevel", LevelName(Level::Error));
    imgLevel->setAlignment(Qt::AlignCenter);
    layout.Place(imgLevel, 120, 120, 1095, 1095);
    lblMessage = layout.Add(new QLabel, "lblMessage", QStringLiteral("Message"));
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblMessage->setTextFormat(Qt::PlainText);
    butOk = layout.Add(new QPushButton(QStringLiteral("&OK")), "butOk", QStringLiteral("OK"));
    butOk->setDefault(true);
    butTrace = layout.Add(new QPushButton(QStringLiteral("&Trace >>")), "butTrace", QStringLiteral("Trace"));
    butTrace->setAutoDefault(false);
    fldTrace = layout.Add(new QPlainTextEdit, "fldTrace", QStringLiteral("Trace de l'erreur"));
    fldTrace->setReadOnly(true);
    fldTrace->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette face = fldTrace->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    fldTrace->setPalette(face);
    layout.SetFixedClientSize(6990, 3975);

    connect(butOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(butTrace, &QPushButton::clicked, this, [this] { butTrace_Click(); });
}

void frmLogMsgBox::ShowMessage(const QString& message, const QString& trace, Level level, QWidget* parent)
{
    // The box is the failure handling of the others: its own failures are ignored.
    try {
        frmLogMsgBox box(parent ? parent : QApplication::activeWindow());
        box.Prepare(message, trace, level);
        box.exec();
    } catch (...) {
    }
}

void frmLogMsgBox::Prepare(const QString& message, const QString& trace, Level level)
{
    const FormLayout& layout = layout_;
    lblMessage->setText(message);
    lblMessage->setAccessibleName(message);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    imgLevel->setPixmap(style()->standardIcon(IconOf(level), nullptr, this).pixmap(iconSize, iconSize));
    imgLevel->setAccessibleName(LevelName(level));
    fldTrace->setPlainText(trace);

    // A message longer than its label moves everything below it down rather than being cut.
    const QRect messageRect = layout.Rect(1320, 120, 5535, kMessageHeight);
    const int extraHeight = qMax(0, lblMessage->heightForWidth(messageRect.width()) - messageRect.height());
    lblMessage->setGeometry(messageRect.adjusted(0, 0, 0, extraHeight));
    const QRect traceButton =
        layout.Rect(kTraceButtonLeft, kButtonTop, kButtonWidth, kButtonHeight).translated(0, extraHeight);
    butTrace->setGeometry(traceButton);
    fldTrace->setGeometry(layout.Rect(120, kTraceTop, 6735, kTraceHeight).translated(0, extraHeight));
    if (trace.isEmpty()) {
        butOk->setGeometry(traceButton);
        butTrace->hide();
    } else {
        butOk->setGeometry(layout.Rect(kOkLeft, kButtonTop, kButtonWidth, kButtonHeight).translated(0, extraHeight));
        butTrace->show();
    }
    SetTraceExpanded(false);
}

void frmLogMsgBox::butTrace_Click() { SetTraceExpanded(!traceExpanded_); }

void frmLogMsgBox::SetTraceExpanded(bool expanded)
{
    traceExpanded_ = expanded;
    butTrace->setText(expanded ? QStringLiteral("<< &Trace") : QStringLiteral("&Trace >>"));
    const int bottom = expanded ? fldTrace->geometry().bottom() + 1 : butOk->geometry().bottom() + 1;
    setFixedSize(width(), bottom + layout_.Px(kBottomMargin));
}

} // namespace pivaro
