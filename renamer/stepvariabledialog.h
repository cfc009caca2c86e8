#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quillset {

// The step-variable dialog: start, step and zero-renumbering level of
// the "$C" counter. Only OK stores; closing by the frame stores nothing.
class StepVariableDialog : public QDialog {
  Q_OBJECT
 public:
  StepVariableDialog(qint64& stepStart, qint64& stepSize, int& zeroRenumberLevel, QWidget* parent = nullptr);

  // The digit choices can be picked only while zero-renumbering is on.
  void enableDigitChoices();

 private:
  void normalize(QLineEdit* field, const QString& fallback);
  void ok();

  qint64& stepStart_;
  qint64& stepSize_;
  int& level_;
  QLineEdit* startEdit_;
  QLineEdit* stepEdit_;
  QCheckBox* zeroRenumberingBox_;
  QRadioButton* twoDigitsButton_;
  QRadioButton* threeDigitsButton_;
  QRadioButton* fourDigitsButton_;
  QPushButton* okButton_;
};

}  // namespace quillset
