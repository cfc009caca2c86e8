/*
 * Puts the program's messages and questions to the user as modal message boxes and turns the
 * button pressed into the caller's answer type. Each method builds its box on the stack over
 * parent_, sets it to plain text, and blocks in exec() until it is answered.
 */
#include "qtprompter.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace zuv {

namespace {

// None leaves the switch and gets no icon; the switch has no default, so a compiler can warn when
// a new MsgIcon value is not handled.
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

}  // namespace

QString QtPrompter::displayText(const QString& text) {
  QString t = text;
  // The pairs go first: "a\r\nb\rc" becomes "a\nb\nc", while replacing single returns first would
  // turn each pair into two line breaks.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(u'\r', u'\n');
  return t;
}

void QtPrompter::tell(const QString& title, const QString& text, MsgIcon icon) {
  QMessageBox box(BoxIcon(icon), BoxTitle(title), displayText(text), QMessageBox::Ok, parent_);
  // Without this, text that looks like markup, for instance in a file name, could be shown as rich
  // text.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool QtPrompter::askYesNo(const QString& title, const QString& text, MsgIcon icon) {
  QMessageBox box(BoxIcon(icon), BoxTitle(title), displayText(text), QMessageBox::Yes | QMessageBox::No,
                  parent_);
  box.setTextFormat(Qt::PlainText);
  return box.exec() == QMessageBox::Yes;
}

QString QtPrompter::askDuplicate(const DuplicateQuestion& q) {
  // All six values go into one arg() call, so a "%1" inside a file name is not taken for a place
  // marker.
  QMessageBox box(QMessageBox::Question, QStringLiteral("Duplicate Entry"),
                  QStringLiteral("An entry with this name already exists.\n\n"
                                 "Old: %1, %2, %3\nNew: %4, %5, %6")
                      .arg(q.oldName, q.oldSize, q.oldDate, q.newName, q.newSize, q.newDate),
                  QMessageBox::NoButton, parent_);
  box.setTextFormat(Qt::PlainText);
  const struct {
    const char* caption;
    const char* answer;
  } choices[] = {{"Keep Old", "keepold"}, {"Keep All", "keepall"}, {"Delete Old", "delold"}, {"Delete All", "delall"}};
  // Each button is kept beside its answer, because exec() gives no standard button value for
  // buttons added by caption.
  QList<QPair<QAbstractButton*, QString>> buttons;
  for (const auto& c : choices) {
    buttons.append({box.addButton(QString::fromLatin1(c.caption), QMessageBox::ActionRole),
                    QString::fromLatin1(c.answer)});
  }
  box.exec();
  for (const auto& b : buttons) {
    if (box.clickedButton() == b.first) return b.second;
  }
  // Reached when the box ended without a click on one of the four buttons; callers must expect
  // this empty answer.
  return QString();
}

FileErrorAnswer QtPrompter::askFileError(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Critical, BoxTitle(title), displayText(text),
                  QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, parent_);
  box.setTextFormat(Qt::PlainText);
  switch (box.exec()) {
    case QMessageBox::Abort: return FileErrorAnswer::Abort;
    case QMessageBox::Retry: return FileErrorAnswer::Retry;
    default: return FileErrorAnswer::Ignore;
  }
}

}  // namespace zuv
