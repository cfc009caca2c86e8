#pragma once
#include <QDialog>
#include <QString>

class QComboBox;
class QListWidget;
class QPushButton;

namespace zuv {

class Core;

// The modal "Important Variables/Constants" dialog ("pickvals"). The user picks
// a category and one or more of its values; "Pick" leaves them in the core's
// PickedValue, each in double quotes; "Cancel" and the close box leave it
// empty.
class ValuePickerDialog : public QDialog {
  Q_OBJECT
 public:
  ValuePickerDialog(Core& core, QWidget* parent = nullptr);

  // Prepares one use: PickedValue empty, the category of the preset chosen
  // ("Bitrate (kbps)" when the preset is none of the seven), its values listed.
  void prepare(const QString& preset = QStringLiteral("Bitrate (kbps)"));
  // Lists the values of the chosen category.
  void showCategoryValues();
  void addValue(const QString& value);
  // "Pick" (also a double click on a value) and "Cancel".
  void pickSelectedValues();
  void cancelPick();

  QComboBox* categories() const { return categories_; }
  QListWidget* values() const { return values_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Core& core_;
  QComboBox* categories_ = nullptr;
  QListWidget* values_ = nullptr;
  QPushButton* pickButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  bool picked_ = false;
};

}  // namespace zuv
