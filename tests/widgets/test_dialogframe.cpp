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
// at once. Openbox minimises the owner with it: both come back, since in a
// session without a task bar nothing else would bring them back.
TEST(DialogFrame, AMinimisedDialogComesBackWithItsOwner) {
  QWidget owner;
  owner.show();
  QMessageBox box(QMessageBox::Question, QStringLiteral("ZUV"), QStringLiteral("Asked?"),
                  QMessageBox::Yes | QMessageBox::No, &owner);
  UseFixedDialogFrame(&box);
  box.show();
  Settle();
  const struct {
    const char* name;
    bool ownerToo;
  } cases[] = {{"the dialog alone", false}, {"the dialog with its owner", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ownerToo) owner.setWindowState(Qt::WindowMinimized);
    box.setWindowState(Qt::WindowMinimized);
    Settle();
    EXPECT_FALSE(box.isMinimized());
    EXPECT_TRUE(box.isVisible());
    EXPECT_FALSE(owner.isMinimized());
  }
}

// Every modal window that belongs to another one, fixed or not: minimised,
// it comes back with its owners. Windows of their own (a main window, a
// modal window without an owner) and modeless ones may be minimised.
TEST(DialogFrame, ModalWindowsOfAnOwnerAreNotMinimisedApartFromIt) {
  KeepModalWindowsInSight(qApp);
  QWidget main;
  main.show();
  QDialog wizard(&main);
  wizard.setWindowModality(Qt::ApplicationModal);
  wizard.resize(300, 200);
  wizard.show();
  QDialog question(&wizard);
  question.setWindowModality(Qt::WindowModal);
  question.show();
  QDialog beside(&main);  // modeless
  beside.show();
  QDialog alone;  // modal, owned by no window
  alone.setWindowModality(Qt::ApplicationModal);
  alone.show();
  Settle();

  // Openbox takes every window of the chain down with the one minimised.
  for (QWidget* w : {static_cast<QWidget*>(&main), static_cast<QWidget*>(&wizard), static_cast<QWidget*>(&question)})
    w->setWindowState(Qt::WindowMinimized);
  Settle();
  EXPECT_FALSE(main.isMinimized());
  EXPECT_FALSE(wizard.isMinimized());
  EXPECT_FALSE(question.isMinimized());
  EXPECT_TRUE(question.isVisible());

  const struct {
    const char* name;
    QWidget* window;
  } free[] = {{"modeless", &beside}, {"without an owner", &alone}};
  for (const auto& f : free) {
    SCOPED_TRACE(f.name);
    f.window->setWindowState(Qt::WindowMinimized);
    Settle();
    EXPECT_TRUE(f.window->isMinimized());
  }
  // The main window alone (no modal window of it open) stays minimised.
  question.hide();
  wizard.hide();
  main.setWindowState(Qt::WindowMinimized);
  Settle();
  EXPECT_TRUE(main.isMinimized());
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
