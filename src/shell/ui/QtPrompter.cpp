/*
 * Turns each prompt into a modal Qt dialog and its outcome into a plain value. Every call follows
 * the same path: owner() picks the parent window, the dialog runs in its own event loop until it
 * closes, and bringBack() then gets that same parent. A dismissed dialog gives an answer the
 * caller can tell apart: Cancel or No from a message, no value from an input, an empty result from
 * the file dialogs.
 */
#include "shell/ui/QtPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>

namespace {

// False for null as well, so callers need no test of their own.
bool shownOpen(const QWidget *window)
{
    return window && window->isVisible() && !window->isMinimized();
}

// The room a title bar needs beside its title: the window's icon and three buttons.
int titleBarRoom(const QWidget *window)
{
    // Each of the four is taken to be as wide as the bar is high: a 24 pixel bar gives 96.
    return 4 * window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
}

} // namespace

// May return null, and the dialog then opens without a parent.
QWidget *QtPrompter::owner() const
{
    // The cast gives null when there is no asker or it is not a widget. The asker may be a control
    // deep inside a window, so its top-level window is what counts.
    const auto *asking = qobject_cast<const QWidget *>(asker());
    if (asking && shownOpen(asking->window()))
        return asking->window();
    // m_parent is a QPointer, so a main window already destroyed reads as null here.
    return m_parent && !m_parent->isMinimized() ? m_parent.data() : nullptr;
}

void QtPrompter::bringBack(QWidget *owner) const
{
    // The main window is not raised, and without a parent there is nothing to raise.
    if (!owner || owner == m_parent)
        return;
    owner->raise();
    owner->activateWindow();
}

MessageAnswer QtPrompter::message(const QString &text, const QString &title,
                                  MessageButtons buttons, MessageIcon icon)
{
    QMessageBox box(owner());
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText); // a file name is never markup
    box.setText(text);
    switch (icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // At least as wide as its title, so the title bar does not cut it short.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        // Measured in the title bar's font, which can differ from the font of the box's text.
        const int titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title);
        // The box works out its own size from its layout, so the width is asked for there. The
        // spacer sits in a new last row across all columns and has no height: it widens the box
        // without making it taller. A 200 pixel title with a 24 pixel bar asks for 296.
        grid->addItem(new QSpacerItem(titleWidth + titleBarRoom(&box), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    const int result = box.exec();
    bringBack(box.parentWidget());
    switch (result) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    // Any other result counts as Cancel, so a caller that goes on only after Yes or Ok stops.
    default:
        return MessageAnswer::Cancel;
    }
}

// An empty string means the user accepted an empty field; nullopt means the dialog was dismissed.
std::optional<QString> QtPrompter::input(const QString &prompt, const QString &title,
                                         const QString &defaultText, bool masked)
{
    QInputDialog dialog(owner());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(defaultText);
    dialog.setInputMethodHints(Qt::ImhNone);
    // The prompt may carry a name; the dialog's label would guess its format.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    const int result = dialog.exec();
    bringBack(dialog.parentWidget());
    if (result != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString QtPrompter::openFileName(const QString &title, const QString &filter)
{
    // Kept in a variable because owner() could pick another window after the dialog, if one was
    // minimised or closed meanwhile.
    QWidget *parent = owner();
    const QString chosen = QFileDialog::getOpenFileName(parent, title, {}, filter);
    bringBack(parent);
    return chosen;
}

// An empty list means nothing was chosen.
QStringList QtPrompter::openFileNames(const QString &title, const QString &filter,
                                      const QString &startFolder)
{
    QWidget *parent = owner();
    // Qt's own default is the working folder, which says nothing to a teacher.
    const QStringList chosen = QFileDialog::getOpenFileNames(
        parent, title, startFolder.isEmpty() ? QDir::homePath() : startFolder, filter);
    bringBack(parent);
    return chosen;
}

QString QtPrompter::existingDirectory(const QString &title)
{
    QWidget *parent = owner();
    const QString chosen = QFileDialog::getExistingDirectory(parent, title);
    bringBack(parent);
    return chosen;
}
