/*
 * Lets the user pick constants from a category and hands them back as one joined string in the
 * core's PickedValue. That string is emptied at construction, by prepare and on cancel, so text in
 * it afterwards comes from a pick. A change of category and prepare both refill the list through
 * showCategoryValues. Construction leaves no category chosen, so prepare has to run before the
 * dialog is shown.
 */
#include "valuepickerdialog.h"

#include "flatlook.h"
#include "program/core.h"
#include "search/valuepicker.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zuv {

ValuePickerDialog::ValuePickerDialog(Core& core, QWidget* parent) : QDialog(parent), core_(core) {
  setObjectName(QStringLiteral("pickvals"));
  setWindowTitle(QStringLiteral("Important Variables/Constants"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* categoryFrame = new QGroupBox(QStringLiteral("Pick a category:"), this);
  categoryFrame->setObjectName(QStringLiteral("Frame1"));
  auto* f1 = new QVBoxLayout(categoryFrame);
  categories_ = new QComboBox(categoryFrame);
  categories_->setObjectName(QStringLiteral("Combo1"));
  f1->addWidget(categories_);
  auto* valueFrame = new QGroupBox(QStringLiteral("Select one or more constant value(s):"), this);
  valueFrame->setObjectName(QStringLiteral("Frame2"));
  auto* f2 = new QVBoxLayout(valueFrame);
  values_ = new QListWidget(valueFrame);
  values_->setObjectName(QStringLiteral("ListView1"));
  values_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  values_->setUniformItemSizes(true);
  f2->addWidget(values_);
  auto* buttons = new QHBoxLayout;
  pickButton_ = new QPushButton(QStringLiteral("Pick"), this);
  pickButton_->setObjectName(QStringLiteral("FlatBttn1"));
  pickButton_->setDefault(true);
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton_->setObjectName(QStringLiteral("FlatBttn2"));
  buttons->addStretch();
  buttons->addWidget(pickButton_);
  buttons->addWidget(cancelButton_);
  layout->addWidget(categoryFrame);
  layout->addWidget(valueFrame, 1);
  layout->addLayout(buttons);
  resize(340, 420);

  // This dialog has the flat look whatever the options say.
  Flattener(this, FlatWindow::ValuePicker);
  core_.PickedValue.clear();
  categories_->addItems(PickerCategories());
  // Filling an empty combo box selects its first item, so the choice is taken back here. The
  // signal is connected only afterwards, which keeps the filling from listing values.
  categories_->setCurrentIndex(-1);
  connect(categories_, &QComboBox::currentIndexChanged, this, [this] { showCategoryValues(); });
  connect(pickButton_, &QPushButton::clicked, this, &ValuePickerDialog::pickSelectedValues);
  connect(cancelButton_, &QPushButton::clicked, this, &ValuePickerDialog::cancelPick);
  connect(values_, &QListWidget::itemDoubleClicked, this, [this] { pickSelectedValues(); });
}

void ValuePickerDialog::prepare(const QString& preset) {
  core_.PickedValue.clear();
  // With signals blocked the values are listed once, by the explicit call below. That call is also
  // needed when the same category is chosen again, as an unchanged index sends no signal.
  const QSignalBlocker block(categories_);
  categories_->setCurrentIndex(categories_->findText(PickerPreset(preset), Qt::MatchExactly));
  showCategoryValues();
  values_->setFocus();
}

void ValuePickerDialog::showCategoryValues() {
  values_->clear();
  for (const QString& v : PickerValues(core_, categories_->currentText())) addValue(v);
  // NoUpdate gives the keyboard a starting row without selecting it, so a Pick made at once finds
  // no selected value.
  if (values_->count() > 0) values_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void ValuePickerDialog::addValue(const QString& value) { values_->addItem(value); }

void ValuePickerDialog::pickSelectedValues() {
  QStringList picked;
  // Walking the rows keeps the picked values in the order shown, whatever order they were clicked
  // in.
  for (int r = 0; r < values_->count(); ++r)
    if (values_->item(r)->isSelected()) picked << values_->item(r)->text();
  core_.PickedValue = JoinPickedValues(picked);
  picked_ = true;
  accept();
}

void ValuePickerDialog::cancelPick() {
  core_.PickedValue.clear();
  reject();
}

void ValuePickerDialog::closeEvent(QCloseEvent* event) {
  // After a pick the string has to survive the closing, so only an unpicked dialog empties it.
  if (!picked_) core_.PickedValue.clear();
  QDialog::closeEvent(event);
}

}  // namespace zuv
