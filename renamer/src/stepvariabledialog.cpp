/*
 * Lets the user edit three numbers that the caller lends by reference: a counter's start, its step
 * and its zero-renumbering level. The constructor builds the widgets, fills them from those values
 * and connects the signals last. While the dialog is open, a field is normalized when its editing
 * finishes, and the check box switches the three digit choices on and off. The caller's numbers
 * change in ok() alone, which reads the widgets back and then accepts.
 */
#include "stepvariabledialog.h"

#include "quillsetsettings.h"

#include "text/numeric.h"

#include "dialogframe.h"
#include "flatlook.h"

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

StepVariableDialog::StepVariableDialog(qint64& stepStart, qint64& stepSize, int& zeroRenumberLevel, QWidget* parent)
    : QDialog(parent), stepStart_(stepStart), stepSize_(stepSize), level_(zeroRenumberLevel) {
  setObjectName(QStringLiteral("Form5"));
  setWindowTitle(QStringLiteral("Step-Variable..."));

  Text1 = new QLineEdit(QStringLiteral("1"), this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text2 = new QLineEdit(QStringLiteral("1"), this);
  Text2->setObjectName(QStringLiteral("Text2"));
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Start:"), Text1);
  fields->addRow(QStringLiteral("Step:"), Text2);

  auto* frame = new QGroupBox(QStringLiteral("Zero-Renumbering:"), this);
  Check1 = new QCheckBox(QStringLiteral("Enable Zero-Renumbering"), frame);
  Check1->setObjectName(QStringLiteral("Check1"));
  Option1 = new QRadioButton(QStringLiteral("make 01, 02, 03..."), frame);
  Option1->setObjectName(QStringLiteral("Option1"));
  Option2 = new QRadioButton(QStringLiteral("make 001, 002, 003..."), frame);
  Option2->setObjectName(QStringLiteral("Option2"));
  Option3 = new QRadioButton(QStringLiteral("make 0001, 0002, 0003"), frame);
  Option3->setObjectName(QStringLiteral("Option3"));
  auto* fl = new QVBoxLayout(frame);
  fl->addWidget(Check1);
  for (QRadioButton* o : {Option1, Option2, Option3}) {
    auto* row = new QHBoxLayout;
    row->addSpacing(20);
    row->addWidget(o);
    fl->addLayout(row);
  }

  FlatBttn1 = new QPushButton(QStringLiteral("OK"), this);
  FlatBttn1->setObjectName(QStringLiteral("FlatBttn1"));
  zuv::MakeFlatButton(FlatBttn1);
  FlatBttn1->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FlatBttn1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(frame);
  layout->addLayout(buttons);

  zuv::Flattener(this, zuv::FlatWindow::RenamerCounter);
  zuv::UseFixedDialogFrame(this);
  // The design state, then what the values say.
  Check1->setChecked(true);
  // Level 0 only clears the check box further down, so this choice stays preselected and is what
  // the user gets on ticking the box.
  Option2->setChecked(true);
  Text1->setText(QString::number(stepStart_));
  Text2->setText(QString::number(stepSize_));
  switch (level_) {
    case 0: Check1->setChecked(false); break;
    case 1: Option1->setChecked(true); break;
    case 3: Option3->setChecked(true); break;
    // Level 2 lands here together with values outside 0 to 3: a level of 7 shows three digits, and
    // OK with the box still ticked stores 2 in its place.
    default: Option2->setChecked(true); break;
  }
  // Called directly because toggled is connected only below, so the setChecked calls above reached
  // no slot. Without it, level 0 would open with the digit choices still enabled.
  checkmeup();

  connect(Check1, &QCheckBox::toggled, this, &StepVariableDialog::checkmeup);
  connect(Text1, &QLineEdit::editingFinished, this, [this]() { normalize(Text1, QStringLiteral("0")); });
  connect(Text2, &QLineEdit::editingFinished, this, [this]() { normalize(Text2, QStringLiteral("1")); });
  connect(FlatBttn1, &QPushButton::clicked, this, &StepVariableDialog::ok);
}

void StepVariableDialog::checkmeup() {
  const bool on = Check1->isChecked();
  for (QRadioButton* o : {Option1, Option2, Option3}) o->setEnabled(on);
}

void StepVariableDialog::normalize(QLineEdit* field, const QString& fallback) {
  const QString t = NormalizeStepField(field->text(), fallback);
  if (t != field->text()) field->setText(t);
}

void StepVariableDialog::ok() {
  normalize(Text1, QStringLiteral("0"));
  normalize(Text2, QStringLiteral("1"));
  stepStart_ = zuv::RoundHalfEven(zuv::NumericValue(Text1->text()));
  stepSize_ = zuv::RoundHalfEven(zuv::NumericValue(Text2->text()));
  // The check box is tested first because a disabled radio button keeps its mark: after opening
  // with level 0, Option2 is still checked, and asking it first would store 2.
  if (!Check1->isChecked()) level_ = 0;
  else if (Option1->isChecked()) level_ = 1;
  else if (Option2->isChecked()) level_ = 2;
  else if (Option3->isChecked()) level_ = 3;
  accept();
}

}  // namespace quillset
