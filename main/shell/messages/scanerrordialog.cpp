/*
 * Asks in a modal message box how to go on after a failed file operation and turns the button
 * pressed into Retry, Ignore or Abort.
 */
#include "scanerrordialog.h"

#include "dialogframe.h"
#include "qtprompter.h"

#include <QMessageBox>
#include <QPushButton>

namespace zuv {

FileErrorAnswer ShowScanErrorDialog(QWidget* parent, const QString& title, const QString& text, bool knownError) {
  QString shown = text;
  // The pair goes first: with lone carriage returns replaced before it, "a\r\nb" would become
  // "a\n\nb" and show an empty line.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(u'\r', u'\n');

  QMessageBox box(parent);
  box.setProperty(kQuestionProperty, true);
  box.setObjectName(QStringLiteral("scanErrorBox"));
  box.setIcon(QMessageBox::Critical);
  box.setWindowTitle(title);
  box.setTextFormat(Qt::PlainText);  // file names and error texts are outside text
  UseFixedDialogFrame(&box);
  box.setText(shown);
  if (knownError) {
    box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
    box.setDefaultButton(QMessageBox::Abort);
    box.setEscapeButton(QMessageBox::Abort);
  } else {
    box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Retry);
    box.setEscapeButton(QMessageBox::Cancel);
  }
  switch (box.exec()) {
    case QMessageBox::Retry:
      return FileErrorAnswer::Retry;
    case QMessageBox::Ignore:
      return FileErrorAnswer::Ignore;
    // Abort and Cancel both land here, whichever set of buttons was shown.
    default:
      return FileErrorAnswer::Abort;
  }
}

}  // namespace zuv
