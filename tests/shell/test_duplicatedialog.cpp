/*
 * Checks the dialog that asks what to do when a file already exists: the answer each button gives,
 * the empty answer when it is dismissed, the texts it shows and how it shortens a long name. The
 * modal cases go through ShowAndAct, which queues a callback before the blocking
 * ShowDuplicateDialog call and so works on the dialog from inside its event loop. The long-name
 * case shows a DuplicateDialog directly, because it measures the width and fills the same dialog
 * twice. Either way app() has to run before the first widget is made.
 */
#include "duplicatedialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace zuv;

namespace {

// Never destroyed: tearing Qt down among the static destructors crashes once
// key events have created an input device.
QApplication& app() {
  // QApplication keeps references to argc and argv for its whole life, so they are static like the
  // application itself.
  static int argc = 1;
  static char name[] = "test_duplicatedialog";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

DuplicateQuestion Question() {
  DuplicateQuestion q;
  q.oldName = "<b>Song</b>.mp3";
  q.oldSize = "4000";
  q.oldDate = "01-01-2001";
  q.newName = "Song.mp3";
  q.newSize = "5000";
  q.newDate = "02-02-2002";
  return q;
}

// Shows the dialog and lets 'act' handle the open dialog.
QString ShowAndAct(const std::function<void(DuplicateDialog*)>& act) {
  app();
  // Queued before the blocking call below, so it fires once the dialog's event loop runs.
  // Capturing by reference works because this function stays on the stack until the dialog closes;
  // 'act' therefore has to close it, or the call does not return.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<DuplicateDialog*>(QApplication::activeModalWidget());
    if (!d) {
      ADD_FAILURE() << "no dialog open";
      return;
    }
    act(d);
  });
  return ShowDuplicateDialog(nullptr, Question());
}

}  // namespace

TEST(DuplicateDialog, EachButtonGivesItsAnswer) {
  const struct {
    const char* button;
    const char* caption;
    const char* answer;
  } cases[] = {{"Command1", "Keep old", "keepold"},
               {"command2", "Keep all", "keepall"},
               {"Command3", "Overwrite old", "delold"},
               {"Command4", "Overwrite all", "delall"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    const QString a = ShowAndAct([&](DuplicateDialog* d) {
      auto* b = d->findChild<QPushButton*>(c.button);
      ASSERT_TRUE(b);
      EXPECT_EQ(b->text(), c.caption);
      b->click();
    });
    EXPECT_EQ(a, c.answer);
  }
}

TEST(DuplicateDialog, ClosingAnswersNothing) {
  EXPECT_EQ(ShowAndAct([](DuplicateDialog* d) { d->close(); }), "");
  EXPECT_EQ(ShowAndAct([](DuplicateDialog* d) {
              QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
              QApplication::sendEvent(d, &esc);
            }),
            "");
  // Return presses no button either.
  EXPECT_EQ(ShowAndAct([](DuplicateDialog* d) {
              // A default or auto-default button would be clicked by Return and give its answer.
              // If none is, the dialog is still visible and gets rejected here so that the modal
              // call can end.
              QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
              QApplication::sendEvent(d, &ret);
              if (d->isVisible()) d->reject();
            }),
            "");
}

TEST(DuplicateDialog, ShowsBothFilesAsPlainText) {
  ShowAndAct([](DuplicateDialog* d) {
    EXPECT_EQ(d->windowTitle(), "ZUV - Entry does already exist");
    EXPECT_EQ(d->objectName(), "doubledetect");
    const struct {
      const char* label;
      const char* text;
    } values[] = {{"oldname", "<b>Song</b>.mp3"}, {"oldsize", "4000"}, {"olddate", "01-01-2001"},
                  {"newname", "Song.mp3"},        {"newsize", "5000"}, {"newdate", "02-02-2002"}};
    for (const auto& v : values) {
      auto* l = d->findChild<QLabel*>(v.label);
      ASSERT_TRUE(l) << v.label;
      EXPECT_EQ(l->text(), v.text);
      EXPECT_EQ(l->textFormat(), Qt::PlainText);
    }
    QStringList frames;
    // Children are found in the order they were added, so the comparison also pins the old file's
    // frame before the new one's.
    for (auto* g : d->findChildren<QGroupBox*>()) frames << g->title();
    EXPECT_EQ(frames, (QStringList{"Old file:", "New file:"}));
    bool hasText = false;
    for (auto* l : d->findChildren<QLabel*>())
      hasText |= l->text() == "You are adding a file that does already in the target-folder.";
    EXPECT_TRUE(hasText);
    d->reject();
  });
}

// A long file name keeps the dialog's width: its beginning and its end show
// (the number and the extension), the whole name is the tooltip.
TEST(DuplicateDialog, ALongNameKeepsTheDialogOnTheScreen) {
  app();
  // 5 + 300 + 11 = 316 characters, far too wide for the 1000 pixels allowed below.
  const QString name = QStringLiteral("01 - ") + QString(300, u'x') + QStringLiteral(" (Live).mp3");
  DuplicateDialog d;
  DuplicateQuestion q = Question();
  q.oldName = q.newName = name;
  d.showing(q);
  d.show();
  QApplication::processEvents();
  EXPECT_LE(d.width(), 1000);
  auto* shown = d.findChild<QLabel*>(QStringLiteral("oldname"));
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->text().startsWith(QStringLiteral("01 - x")));
  EXPECT_TRUE(shown->text().endsWith(QStringLiteral("(Live).mp3")));
  EXPECT_TRUE(shown->toolTip().contains(name));
  // A short one shows as it is, without a tooltip.
  q.oldName = QStringLiteral("Song.mp3");
  // Filling the same dialog again shows that the tooltip of the long name is cleared, not left
  // over.
  d.showing(q);
  EXPECT_EQ(shown->text(), QStringLiteral("Song.mp3"));
  EXPECT_TRUE(shown->toolTip().isEmpty());
}
