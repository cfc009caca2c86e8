// The frame of fixed-size dialogs.
#include "dialogframe.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zuv;

namespace {

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(DialogFrame, AsksForADialogsButtonsOnlyAndFixesTheSize) {
  QDialog d;
  d.setWindowFlag(Qt::WindowContextHelpButtonHint);
  (new QVBoxLayout(&d))->addWidget(new QLabel(QStringLiteral("Some text"), &d));
  UseFixedDialogFrame(&d);
  d.show();
  Settle();
  const Qt::WindowFlags flags = d.windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
  EXPECT_EQ(d.minimumSize(), d.maximumSize());
  EXPECT_EQ(d.size(), d.minimumSize());
  // The size still follows the content.
  const int before = d.width();
  d.findChild<QLabel*>()->setText(QStringLiteral("Some text that is a good deal longer than the first one"));
  Settle();
  EXPECT_GT(d.width(), before);
  EXPECT_EQ(d.minimumSize(), d.maximumSize());
}

TEST(DialogFrame, ASizeGivenBeforeIsKept) {
  QDialog d;
  (new QVBoxLayout(&d))->addWidget(new QLabel(QStringLiteral("Text"), &d));
  d.setFixedSize(340, 120);
  UseFixedDialogFrame(&d);
  d.show();
  Settle();
  EXPECT_EQ(d.size(), QSize(340, 120));
  EXPECT_EQ(d.maximumSize(), QSize(340, 120));
}

// A window manager that draws a minimise button anyway: the dialog comes back
// at once, unless its owner went down to the task bar with it.
TEST(DialogFrame, AMinimisedDialogComesBackUnlessItsOwnerIsMinimised) {
  QWidget owner;
  owner.show();
  QMessageBox box(QMessageBox::Question, QStringLiteral("ZUV"), QStringLiteral("Asked?"),
                  QMessageBox::Yes | QMessageBox::No, &owner);
  UseFixedDialogFrame(&box);
  box.show();
  Settle();
  box.setWindowState(Qt::WindowMinimized);
  Settle();
  EXPECT_FALSE(box.isMinimized());
  EXPECT_TRUE(box.isVisible());

  owner.setWindowState(Qt::WindowMinimized);
  box.setWindowState(Qt::WindowMinimized);
  Settle();
  EXPECT_TRUE(box.isMinimized());
}

// Given the frame while shown, the dialog stays shown.
TEST(DialogFrame, AShownDialogStaysShown) {
  QDialog d;
  (new QVBoxLayout(&d))->addWidget(new QLabel(QStringLiteral("Text"), &d));
  d.show();
  UseFixedDialogFrame(&d);
  EXPECT_TRUE(d.isVisible());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
