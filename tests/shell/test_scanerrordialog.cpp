/*
 * Opens the real scan error dialog and answers it from inside, to check its buttons, its texts and
 * the answer it returns. Each test passes a small function to showAndAct, which queues it and then
 * makes the blocking call; the function runs in the dialog's own event loop, looks at the box and
 * presses something, and the answer comes back to the test.
 */
#include "scanerrordialog.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace zuv;

namespace {

// Made on first use and kept to the end. QApplication holds on to argc and argv, so these are
// static as well.
QApplication& app() {
  static int argc = 1;
  static char name[] = "test_scanerrordialog";
  static char* argv[] = {name, nullptr};
  static QApplication a(argc, argv);
  return a;
}

// Shows the dialog, lets 'act' look at the open box and press a button.
FileErrorAnswer showAndAct(bool known, const std::function<void(QMessageBox*)>& act) {
  app();
  // Must be queued before the call below, which returns only once the box is closed. For the same
  // reason act has to close the box.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      ADD_FAILURE() << "no dialog open";
      return;
    }
    act(box);
  });
  return ShowScanErrorDialog(nullptr, "ZUV - Error!!!", "first\rsecond <b>x</b>\rthird", known);
}

QList<QMessageBox::StandardButton> buttonsOf(QMessageBox* box) {
  QList<QMessageBox::StandardButton> out;
  for (QAbstractButton* b : box->buttons()) out << box->standardButton(b);
  // The box decides the order of its buttons, so both sides are sorted before they are compared.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(ScanErrorDialog, KnownErrorsOfferAbortRetryIgnore) {
  struct Case {
    QMessageBox::StandardButton press;
    FileErrorAnswer answer;
  } cases[] = {{QMessageBox::Abort, FileErrorAnswer::Abort},
               {QMessageBox::Retry, FileErrorAnswer::Retry},
               {QMessageBox::Ignore, FileErrorAnswer::Ignore}};
  for (const Case& c : cases) {
    // The texts are checked inside the callback, while the box still exists.
    const FileErrorAnswer a = showAndAct(true, [&](QMessageBox* box) {
      QList<QMessageBox::StandardButton> expected{QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(buttonsOf(box), expected);
      EXPECT_EQ(box->windowTitle(), "ZUV - Error!!!");
      // Carriage returns are line breaks; outside text is never rich text.
      EXPECT_EQ(box->text(), "first\nsecond <b>x</b>\nthird");
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      box->button(c.press)->click();
    });
    EXPECT_EQ(a, c.answer);
  }
}

TEST(ScanErrorDialog, OtherErrorsOfferRetryAndCancel) {
  const FileErrorAnswer retry = showAndAct(false, [](QMessageBox* box) {
    QList<QMessageBox::StandardButton> expected{QMessageBox::Retry, QMessageBox::Cancel};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buttonsOf(box), expected);
    box->button(QMessageBox::Retry)->click();
  });
  EXPECT_EQ(retry, FileErrorAnswer::Retry);
  const FileErrorAnswer cancel =
      showAndAct(false, [](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); });
  EXPECT_EQ(cancel, FileErrorAnswer::Abort);
  // Closing the box is no way to ignore an error: it stops like Cancel.
  const FileErrorAnswer closed = showAndAct(false, [](QMessageBox* box) { box->reject(); });
  EXPECT_EQ(closed, FileErrorAnswer::Abort);
}
