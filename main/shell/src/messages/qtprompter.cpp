/*
 * Puts messages and questions on the screen as boxes over parent_ and returns the user's answer.
 * The plain boxes share one path: icon and title are mapped, the text gets uniform line ends, and
 * exec() blocks until the box closes. Questions about duplicates and file errors go straight to
 * dialogs of their own.
 */
#include "qtprompter.h"

#include "dialogframe.h"
#include "duplicatedialog.h"
#include "scanerrordialog.h"

#include <QMessageBox>

#include "windowplacement.h"

#include <cstdio>

namespace zuv {

namespace {

QMessageBox::Icon BoxIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

QString BoxTitle(const QString& title) { return title.isEmpty() ? QStringLiteral("ZUV") : title; }

// Every message also goes to stderr as one line: a run that nobody watches
// (a session that ends, a test) leaves a trace of what it was showing.
void Trace(const char* kind, const QString& title, const QString& text) {
  QString line = text;
  // The pair is replaced first, or "a\r\nb" would leave two blanks instead of one.
  line.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
  std::fprintf(stderr, "zuv: %s \"%s\": %s\n", kind, BoxTitle(title).toLocal8Bit().constData(),
               line.toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace

// Callers may separate lines with \r alone. The pair goes before the single \r, since the other
// way round "a\r\nb" would become two line breaks.
QString QtPrompter::displayText(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(u'\r', u'\n');
  return t;
}

void QtPrompter::tell(const QString& title, const QString& text, MsgIcon icon) {
  Trace("message", title, text);
  QMessageBox box(BoxIcon(icon), BoxTitle(title), displayText(text), QMessageBox::Ok, parent_);
  // Plain text keeps a file name or an error text with angle brackets from being read as markup.
  box.setTextFormat(Qt::PlainText);
  UseFixedDialogFrame(&box);
  CentreBox(&box, parent_);
  box.exec();
}

bool QtPrompter::askYesNo(const QString& title, const QString& text, MsgIcon icon) {
  Trace("question", title, text);
  QMessageBox box(BoxIcon(icon), BoxTitle(title), displayText(text), QMessageBox::Yes | QMessageBox::No,
                  parent_);
  box.setTextFormat(Qt::PlainText);
  UseFixedDialogFrame(&box);
  box.setProperty(kQuestionProperty, true);
  CentreBox(&box, parent_);
  // Esc or closing the box counts as No, the one button with a no role, and so gives false.
  return box.exec() == QMessageBox::Yes;
}

bool QtPrompter::askYesNoDefaultNo(const QString& title, const QString& text, MsgIcon icon) {
  QMessageBox box(BoxIcon(icon), BoxTitle(title), displayText(text), QMessageBox::Yes | QMessageBox::No,
                  parent_);
  box.setTextFormat(Qt::PlainText);
  UseFixedDialogFrame(&box);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

QString QtPrompter::askDuplicate(const DuplicateQuestion& q) { return ShowDuplicateDialog(parent_, q); }

FileErrorAnswer QtPrompter::askFileError(const QString& title, const QString& text) {
  return ShowScanErrorDialog(parent_, title, text, true);
}

FileErrorAnswer QtPrompter::askScanError(const QString& title, const QString& text, bool knownError) {
  return ShowScanErrorDialog(parent_, title, text, knownError);
}

}  // namespace zuv
