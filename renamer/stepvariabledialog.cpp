/*
 * Shows a small form for a counter's start, step and digit count, working on variables that belong
 * to the caller. Values flow in once, when the constructor turns the numbers into text and the
 * level into a check box plus one of three radio buttons. They flow out once, when ok() normalizes
 * both fields, converts them to integers and maps the buttons back to a level. In between, the
 * signal handlers touch only the widgets, so an edit has no effect on the caller until OK.
 */
#include "stepvariabledialog.h"

#include "quillsetsettings.h"

#include "text/numeric.h"

#include "dialogframe.h"
#include "flatlook.h"
#include "windowicon.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quillset {

// The three references are kept as members, so the caller's variables must outlive the dialog;
// they are read here and written in ok().
StepVariableDialog::StepVariableDialog(qint64& stepStart, qint64& stepSize, int& zeroRenumberLevel, QWidget* parent)
    : QDialog(parent), stepStart_(stepStart), stepSize_(stepSize), level_(zeroRenumberLevel) {
  setObjectName(QStringLiteral("Form5"));
  setWindowTitle(QStringLiteral("Step-Variable..."));
  setWindowIcon(zuv::ProgramIcon());

  startEdit_ = new QLineEdit(QStringLiteral("1"), this);
  startEdit_->setObjectName(QStringLiteral("Text1"));
  stepEdit_ = new QLineEdit(QStringLiteral("1"), this);
  stepEdit_->setObjectName(QStringLiteral("Text2"));
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Start:"), startEdit_);
  fields->addRow(QStringLiteral("Step:"), stepEdit_);

  auto* frame = new QGroupBox(QStringLiteral("Zero-Renumbering:"), this);
  zeroRenumberingBox_ = new QCheckBox(QStringLiteral("Enable Zero-Renumbering"), frame);
  zeroRenumberingBox_->setObjectName(QStringLiteral("Check1"));
  // The three radio buttons share frame as their parent, which makes Qt treat them as one
  // exclusive group: checking one unchecks the others, although each sits in a layout row of its
  // own.
  twoDigitsButton_ = new QRadioButton(QStringLiteral("make 01, 02, 03..."), frame);
  twoDigitsButton_->setObjectName(QStringLiteral("Option1"));
  threeDigitsButton_ = new QRadioButton(QStringLiteral("make 001, 002, 003..."), frame);
  threeDigitsButton_->setObjectName(QStringLiteral("Option2"));
  fourDigitsButton_ = new QRadioButton(QStringLiteral("make 0001, 0002, 0003"), frame);
  fourDigitsButton_->setObjectName(QStringLiteral("Option3"));
  auto* fl = new QVBoxLayout(frame);
  fl->addWidget(zeroRenumberingBox_);
  for (QRadioButton* o : {twoDigitsButton_, threeDigitsButton_, fourDigitsButton_}) {
    auto* row = new QHBoxLayout;
    row->addSpacing(20);
    row->addWidget(o);
    fl->addLayout(row);
  }

  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  okButton_->setObjectName(QStringLiteral("FlatBttn1"));
  zuv::MakeFlatButton(okButton_);
  okButton_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(okButton_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(frame);
  layout->addLayout(buttons);

  zuv::Flattener(this, zuv::FlatWindow::RenamerCounter);
  zuv::UseFixedDialogFrame(this);
  // The design state, then what the values say.
  zeroRenumberingBox_->setChecked(true);
  threeDigitsButton_->setChecked(true);
  startEdit_->setText(QString::number(stepStart_));
  stepEdit_->setText(QString::number(stepSize_));
  switch (level_) {
    case 0: zeroRenumberingBox_->setChecked(false); break;
    case 1: twoDigitsButton_->setChecked(true); break;
    case 3: fourDigitsButton_->setChecked(true); break;
    default: threeDigitsButton_->setChecked(true); break;
  }
  // Sets the initial enabled state by hand, since the toggled signal is not connected yet when the
  // level is applied above.
  enableDigitChoices();

  connect(zeroRenumberingBox_, &QCheckBox::toggled, this, &StepVariableDialog::enableDigitChoices);
  connect(startEdit_, &QLineEdit::editingFinished, this, [this]() { normalize(startEdit_, QStringLiteral("0")); });
  connect(stepEdit_, &QLineEdit::editingFinished, this, [this]() { normalize(stepEdit_, QStringLiteral("1")); });
  connect(okButton_, &QPushButton::clicked, this, &StepVariableDialog::ok);
}

void StepVariableDialog::enableDigitChoices() {
  const bool on = zeroRenumberingBox_->isChecked();
  for (QRadioButton* o : {twoDigitsButton_, threeDigitsButton_, fourDigitsButton_}) o->setEnabled(on);
}

void StepVariableDialog::normalize(QLineEdit* field, const QString& fallback) {
  const QString t = NormalizeStepField(field->text(), fallback);
  // Text already in normal form is left alone, because setText would move the cursor to the end
  // and drop the field's undo history.
  if (t != field->text()) field->setText(t);
}

void StepVariableDialog::ok() {
  // Both fields are normalized again so that the conversion below does not depend on
  // editingFinished having run for the last change. An unusable start falls back to 0, an unusable
  // step to 1.
  normalize(startEdit_, QStringLiteral("0"));
  normalize(stepEdit_, QStringLiteral("1"));
  stepStart_ = zuv::RoundHalfEven(zuv::NumericValue(startEdit_->text()));
  stepSize_ = zuv::RoundHalfEven(zuv::NumericValue(stepEdit_->text()));
  // Levels 1, 2 and 3 mean two, three and four digits. The box decides before the buttons do, as
  // they stay checked while disabled.
  if (!zeroRenumberingBox_->isChecked()) level_ = 0;
  else if (twoDigitsButton_->isChecked()) level_ = 1;
  else if (threeDigitsButton_->isChecked()) level_ = 2;
  else if (fourDigitsButton_->isChecked()) level_ = 3;
  accept();
}

}  // namespace quillset
