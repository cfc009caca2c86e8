/*
 * Holds the program in a modal window while an extension runs. A call to showing() arms the timers
 * and enters a nested event loop; the poll timer or the time limit then ends that loop through
 * accept(). Both mark the end in finishedByWait_, and that flag is how showing() tells them from a
 * user who closed the window.
 */
#include "plugrun.h"

#include "dialogframe.h"
#include "icons.h"

#include "text/numeric.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zuv {

PlugRun::PlugRun(std::function<bool()> poll, std::function<void()> toForeground, QWidget* parent)
    : QDialog(parent), poll_(std::move(poll)), toForeground_(std::move(toForeground)) {
  setObjectName(QStringLiteral("plugrun"));
  setWindowTitle(QStringLiteral("ZUV"));
  setWindowModality(Qt::ApplicationModal);

  auto* image = new QLabel(this);
  image->setObjectName(QStringLiteral("Image1"));
  image->setPixmap(MenuIcon(83).pixmap(48, 48));
  label_ = new QLabel(QStringLiteral("Executing ZUV-Extension"), this);
  label_->setObjectName(QStringLiteral("Label1"));
  label_->setTextFormat(Qt::PlainText);
  QFont f = label_->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.2);
  label_->setFont(f);
  button_ = new QPushButton(QStringLiteral("Refresh / Set to foreground"), this);
  button_->setObjectName(QStringLiteral("Command1"));
  // The button has the focus: Enter or Space brings the extension forward.
  button_->setDefault(true);
  connect(button_, &QPushButton::clicked, this, [this] {
    if (toForeground_) toForeground_();
  });

  auto* top = new QHBoxLayout;
  top->addWidget(image);
  top->addSpacing(12);
  top->addWidget(label_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 18, 18, 14);
  layout->addLayout(top);
  layout->addSpacing(10);
  layout->addWidget(button_, 0, Qt::AlignHCenter);
  // Sized after the layout is filled, so that the hint covers all parts; the width is at least
  // 340.
  setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
  UseFixedDialogFrame(this);

  pollTimer_ = new QTimer(this);
  pollTimer_->setObjectName(QStringLiteral("Timer1"));
  pollTimer_->setInterval(50);
  connect(pollTimer_, &QTimer::timeout, this, &PlugRun::checkWaitOver);
  timeLimitTimer_ = new QTimer(this);
  timeLimitTimer_->setObjectName(QStringLiteral("Timer2"));
  timeLimitTimer_->setSingleShot(true);
  connect(timeLimitTimer_, &QTimer::timeout, this, &PlugRun::timeLimitReached);
}

PlugRun::~PlugRun() = default;

bool PlugRun::showing(const QString& filename, const QString& ModalMode) {
  (void)filename;
  pollTimer_->stop();
  timeLimitTimer_->stop();
  // Cleared for each wait, or an earlier one's end would hide that the user closed the window this
  // time.
  finishedByWait_ = false;
  const QString mode = ModalMode.toLower();
  // Every wait polls: besides the lock, the poll notices an extension that
  // has ended. A timed wait also ends after its time.
  pollTimer_->start();
  if (mode.startsWith(u't')) {
    // The digits after the "t" are the limit: "t1500" gives 1500 milliseconds. The mode was
    // lower-cased above, so "T1500" does the same.
    timeLimitTimer_->setInterval(int(RoundHalfEven(NumericValue(QStringView(mode).mid(1)))));
    timeLimitTimer_->start();
  }
  QApplication::setOverrideCursor(Qt::BusyCursor);
  button_->setFocus();
  // Blocks here, but its event loop keeps the timers and the button working.
  exec();
  QApplication::restoreOverrideCursor();
  pollTimer_->stop();
  timeLimitTimer_->stop();
  // The close box and Escape leave the flag unset, so they give true.
  return !finishedByWait_;
}

void PlugRun::checkWaitOver() {
  // Without a poll function the wait ends at the first tick.
  if (poll_ && poll_()) return;
  finishedByWait_ = true;
  accept();
}

void PlugRun::timeLimitReached() {
  finishedByWait_ = true;
  accept();
}

}  // namespace zuv
