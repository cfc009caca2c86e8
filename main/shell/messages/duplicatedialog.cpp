/*
 * Asks what to do when a file being added already exists in the target folder, and returns the
 * choice as a short word. ShowDuplicateDialog constructs the dialog, fills it through showing and
 * blocks in exec. A button click runs choose, which stores the word and closes the dialog, and the
 * stored word is then handed back. The constructor creates the labels that showing writes to.
 */
#include "duplicatedialog.h"
#include "dialogframe.h"
#include "flatlook.h"
#include "plaintooltip.h"
#include "qtprompter.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zuv {

namespace {

QLabel* valueLabel(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  // File names are outside text: never read as markup.
  l->setTextFormat(Qt::PlainText);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

// The value labels arrive as children of the dialog; adding them to the grid makes the group box
// their parent. The dialog's pointers stay valid, because the box is itself a child of the dialog.
QGroupBox* fileFrame(const QString& title, const char* objectName, QLabel* name, QLabel* size, QLabel* date,
                     QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  box->setObjectName(QString::fromLatin1(objectName));
  auto* grid = new QGridLayout(box);
  int row = 0;
  for (auto [caption, value] : {std::pair{"Name:", name}, std::pair{"Size:", size}, std::pair{"Date:", date}}) {
    grid->addWidget(new QLabel(QString::fromLatin1(caption), box), row, 0);
    grid->addWidget(value, row, 1);
    ++row;
  }
  // Spare width goes to the values, so the captions stay narrow.
  grid->setColumnStretch(1, 1);
  return box;
}

}  // namespace

DuplicateDialog::DuplicateDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("doubledetect"));
  setWindowTitle(QStringLiteral("ZUV - Entry does already exist"));
  setModal(true);
  QFont f = font();
  f.setFamily(QStringLiteral("Tahoma"));
  setFont(f);

  oldname_ = valueLabel("oldname", this);
  oldsize_ = valueLabel("oldsize", this);
  olddate_ = valueLabel("olddate", this);
  newname_ = valueLabel("newname", this);
  newsize_ = valueLabel("newsize", this);
  newdate_ = valueLabel("newdate", this);

  auto* text = new QLabel(QStringLiteral("You are adding a file that does already in the target-folder."), this);
  text->setWordWrap(true);

  auto* frames = new QHBoxLayout;
  frames->addWidget(fileFrame(QStringLiteral("Old file:"), "Frame1", oldname_, oldsize_, olddate_, this));
  frames->addWidget(fileFrame(QStringLiteral("New file:"), "Frame2", newname_, newsize_, newdate_, this));

  auto* buttons = new QHBoxLayout;
  // Each row ties a button's object name and caption to the word the caller receives. Callers see
  // only that word, so changing one means changing whoever compares it.
  const struct {
    const char* name;
    const char* caption;
    const char* answer;
  } choices[] = {{"Command1", "Keep old", "keepold"},
                 {"command2", "Keep all", "keepall"},
                 {"Command3", "Overwrite old", "delold"},
                 {"Command4", "Overwrite all", "delall"}};
  for (const auto& c : choices) {
    auto* b = new QPushButton(QString::fromLatin1(c.caption), this);
    b->setObjectName(QString::fromLatin1(c.name));
    MakeFlatButton(b);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then pick
    // an answer by accident.
    b->setAutoDefault(false);
    // The lambda keeps its own copy, since the table and the loop variable are gone by the time a
    // button is clicked.
    const QString answer = QString::fromLatin1(c.answer);
    connect(b, &QPushButton::clicked, this, [this, answer] { choose(answer); });
    buttons->addWidget(b);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(frames);
  layout->addLayout(buttons);
  UseFixedDialogFrame(this);
}

namespace {

// A long file name keeps its beginning and its end (where the number and
// the extension stand) and shows whole in the tooltip, so that the dialog
// stays as wide as it is.
void SetFileName(QLabel* label, const QString& name) {
  constexpr int kWidth = 340;
  const QString shown = label->fontMetrics().elidedText(name, Qt::ElideMiddle, kWidth);
  label->setText(shown);
  // A name that fits gets an empty tooltip, which also clears one left by an earlier, longer name.
  label->setToolTip(shown == name ? QString() : PlainToolTip(name));
}

}  // namespace

void DuplicateDialog::showing(const DuplicateQuestion& q) {
  SetFileName(oldname_, q.oldName);
  oldsize_->setText(q.oldSize);
  olddate_->setText(q.oldDate);
  SetFileName(newname_, q.newName);
  newsize_->setText(q.newSize);
  newdate_->setText(q.newDate);
}

// The answer is stored before accept, which ends exec and lets the caller read it.
void DuplicateDialog::choose(const QString& answer) {
  answer_ = answer;
  accept();
}

QString ShowDuplicateDialog(QWidget* parent, const DuplicateQuestion& q) {
  DuplicateDialog dialog(parent);
  dialog.showing(q);
  // An adding run shows the busy pointer; the question needs the normal one.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  // Set before exec, so the mark is already there when the dialog appears.
  dialog.setProperty(kQuestionProperty, true);
  dialog.exec();
  // Override cursors form a stack: this removes the arrow pushed above and brings back whatever
  // pointer was showing before. Each push needs exactly one restore.
  QApplication::restoreOverrideCursor();
  return dialog.answer();
}

}  // namespace zuv
