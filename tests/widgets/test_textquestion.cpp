// The one-line question box.
#include "textquestion.h"

#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zuv;

namespace {

// A title bar shows its title in a bold face beside an icon and three
// buttons; Qt sized the box for its prompt only, which cut
// "Save Current Listview-Setting" to "Save Cur... w-Setting".
TEST(TextQuestion, TheBoxIsWideEnoughForItsTitle) {
  for (const char* title : {"Save Current Listview-Setting", "A", "A rather long title of a question box, but not too long"}) {
    SCOPED_TRACE(title);
    const std::unique_ptr<QInputDialog> box(
        MakeTextQuestion(nullptr, QString::fromLatin1(title), QStringLiteral("Please enter a name."), QString()));
    box->show();
    QApplication::processEvents();
    QFont bold = box->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    EXPECT_GE(box->width(), fm.horizontalAdvance(QString::fromLatin1(title)) + 3 * fm.height());
    box->hide();
  }
}

// Ok gives the text as typed, also an empty one; Cancel and Esc give nothing,
// so that the caller can tell a cancel from an empty name.
TEST(TextQuestion, OkGivesTheTextCancelGivesNothing) {
  struct Case {
    const char* what;
    const char* typed;
    std::function<void(QInputDialog*)> close;
    std::optional<QString> expected;
  } cases[] = {
      {"Ok", " Mine ", [](QInputDialog* d) { d->accept(); }, QStringLiteral(" Mine ")},
      {"Ok on an empty box", "", [](QInputDialog* d) { d->accept(); }, QString()},
      {"Cancel", "typed", [](QInputDialog* d) { d->reject(); }, std::nullopt},
      {"Esc", "typed",
       [](QInputDialog* d) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(d, &esc);
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool closed = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->findChild<QLabel*>()->text(), QStringLiteral("First line\nsecond line"));
      box->setTextValue(QString::fromLatin1(c.typed));
      c.close(box);
      closed = true;
    });
    const std::optional<QString> answer =
        AskForText(nullptr, QStringLiteral("Question"), QStringLiteral("First line\rsecond line"), QStringLiteral("<no name>"));
    EXPECT_TRUE(closed);
    EXPECT_EQ(answer, c.expected);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
