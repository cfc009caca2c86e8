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
  auto* frame1 = new QGroupBox(QStringLiteral("Pick a category:"), this);
  auto* f1 = new QVBoxLayout(frame1);
  combo1_ = new QComboBox(frame1);
  combo1_->setObjectName(QStringLiteral("Combo1"));
  f1->addWidget(combo1_);
  auto* frame2 = new QGroupBox(QStringLiteral("Select one or more constant value(s):"), this);
  auto* f2 = new QVBoxLayout(frame2);
  listView1_ = new QListWidget(frame2);
  listView1_->setObjectName(QStringLiteral("ListView1"));
  listView1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  listView1_->setUniformItemSizes(true);
  f2->addWidget(listView1_);
  auto* buttons = new QHBoxLayout;
  flatBttn1_ = new QPushButton(QStringLiteral("Pick"), this);
  flatBttn1_->setObjectName(QStringLiteral("FlatBttn1"));
  flatBttn1_->setDefault(true);
  flatBttn2_ = new QPushButton(QStringLiteral("Cancel"), this);
  flatBttn2_->setObjectName(QStringLiteral("FlatBttn2"));
  buttons->addStretch();
  buttons->addWidget(flatBttn1_);
  buttons->addWidget(flatBttn2_);
  layout->addWidget(frame1);
  layout->addWidget(frame2, 1);
  layout->addLayout(buttons);
  resize(340, 420);

  // Form_Load: the flat look always.
  Flattener(this, FlatWindow::ValuePicker);
  core_.PickedValue.clear();
  combo1_->addItems(PickerCategories());
  combo1_->setCurrentIndex(-1);
  connect(combo1_, &QComboBox::currentIndexChanged, this, [this] { pickact(); });
  connect(flatBttn1_, &QPushButton::clicked, this, &ValuePickerDialog::FlatBttn1_Click);
  connect(flatBttn2_, &QPushButton::clicked, this, &ValuePickerDialog::FlatBttn2_Click);
  connect(listView1_, &QListWidget::itemDoubleClicked, this, [this] { FlatBttn1_Click(); });
}

void ValuePickerDialog::ReturnPickValue(const QString& preset) {
  core_.PickedValue.clear();
  const QSignalBlocker block(combo1_);
  combo1_->setCurrentIndex(combo1_->findText(PickerPreset(preset), Qt::MatchExactly));
  pickact();
  listView1_->setFocus();
}

void ValuePickerDialog::pickact() {
  listView1_->clear();
  for (const QString& v : PickerValues(core_, combo1_->currentText())) PickListAdder(v);
  if (listView1_->count() > 0) listView1_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void ValuePickerDialog::PickListAdder(const QString& addwhat) { listView1_->addItem(addwhat); }

void ValuePickerDialog::FlatBttn1_Click() {
  QStringList picked;
  for (int r = 0; r < listView1_->count(); ++r)
    if (listView1_->item(r)->isSelected()) picked << listView1_->item(r)->text();
  core_.PickedValue = JoinPickedValues(picked);
  picked_ = true;
  accept();
}

void ValuePickerDialog::FlatBttn2_Click() {
  core_.PickedValue.clear();
  reject();
}

void ValuePickerDialog::closeEvent(QCloseEvent* event) {
  if (!picked_) core_.PickedValue.clear();
  QDialog::closeEvent(event);
}

}  // namespace zuv
