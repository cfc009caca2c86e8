#include "qtprompter.h"

#include "dialogframe.h"
#include "duplicatedialog.h"
#include "scanerrordialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "windowplacement.h"

#include <cstdio>
#include <functional>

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
  line.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
  std::fprintf(stderr, "zuv: %s \"%s\": %s\n", kind, BoxTitle(title).toLocal8Bit().constData(),
               line.toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace

QString QtPrompter::displayText(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(u'\r', u'\n');
  return t;
}

QWidget* QtPrompter::owner() const {
  // Over the dialog the user is working in (About, the start window, a
  // wizard): parented to the main window, the box would raise the main
  // window over that dialog.
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return parent_;
  // A box a modeless window of that dialog asks for (the lookup control's
  // About box, which stays on top) stands over that window, not behind it.
  QWidget* active = QApplication::activeWindow();
  if (active && active != modal && active->isVisible())
    for (QWidget* w = active->parentWidget(); w; w = w->parentWidget())
      if (w == modal) return active;
  return modal;
}

namespace {

// A message box centred over its owner once it has its final size (the box
// sizes itself to its text only when it is shown, before it reaches the
// screen).
class CentredBox : public QMessageBox {
 public:
  CentredBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons, QWidget* owner)
      : QMessageBox(icon, title, text, buttons, owner), owner_(owner) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    CentreBox(this, owner_);
  }

 private:
  QPointer<QWidget> owner_;
};

// The box lives on the heap: should its owner go while it shows, the box
// goes with it and exec() answers Rejected.
int RunBox(QMessageBox::Icon icon, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
           QWidget* owner, const std::function<void(QMessageBox&)>& prepare) {
  QPointer<QMessageBox> box = new CentredBox(icon, BoxTitle(title), QtPrompter::displayText(text), buttons, owner);
  box->setTextFormat(Qt::PlainText);
  UseFixedDialogFrame(box);
  if (prepare) prepare(*box);
  const int answer = box->exec();
  delete box.data();
  return answer;
}

}  // namespace

void QtPrompter::tell(const QString& title, const QString& text, MsgIcon icon) {
  Trace("message", title, text);
  RunBox(BoxIcon(icon), title, text, QMessageBox::Ok, owner(), {});
}

bool QtPrompter::askYesNo(const QString& title, const QString& text, MsgIcon icon) {
  Trace("question", title, text);
  return RunBox(BoxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, owner(),
                [](QMessageBox& box) { box.setProperty(kQuestionProperty, true); }) == QMessageBox::Yes;
}

bool QtPrompter::askYesNoDefaultNo(const QString& title, const QString& text, MsgIcon icon) {
  return RunBox(BoxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, owner(),
                [](QMessageBox& box) { box.setDefaultButton(QMessageBox::No); }) == QMessageBox::Yes;
}

QString QtPrompter::askDuplicate(const DuplicateQuestion& q) { return ShowDuplicateDialog(owner(), q); }

FileErrorAnswer QtPrompter::askFileError(const QString& title, const QString& text) {
  return ShowScanErrorDialog(owner(), title, text, true);
}

FileErrorAnswer QtPrompter::askScanError(const QString& title, const QString& text, bool knownError) {
  return ShowScanErrorDialog(owner(), title, text, knownError);
}

}  // namespace zuv
