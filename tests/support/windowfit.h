#pragma once
// Checks that a window is usable on a given screen: shown as a window manager
// shows it there, none of its controls is squeezed below the least size its
// layout promises, and its buttons look like buttons.
//
//   int main(int argc, char** argv) {
//     zuvtest::UseOffscreenScreen(1366, 768);   // before the QApplication
//     QApplication app(argc, argv);
//     ...
//   }
//
//   SomeDialog d(...);
//   zuvtest::ShowWithinScreen(&d);
//   EXPECT_EQ(zuvtest::SqueezedChildren(&d), QStringList());
#include <QSize>
#include <QStringList>

#include <functional>
#include <string>

class QWidget;

namespace zuvtest {

// The offscreen platform shows one screen of that size (96 dpi). Call before
// the QApplication is made; a platform chosen in QT_QPA_PLATFORM other than
// "offscreen" is left alone.
void UseOffscreenScreen(int width, int height);

// Shows the window on the primary screen as a window manager does: at most as
// large as the screen's free area less a frame with a title bar (a window
// wanting more is cut down to it), placed inside it, its layouts settled.
void ShowWithinScreen(QWidget* window);

// The least size the layouts give a control: its minimum size where one is
// set, else its minimum size hint (or its size hint where its size policy
// does not let it shrink), nothing in a direction it may be ignored in. A
// push button with a caption needs no more width than its caption takes.
QSize LeastSize(const QWidget* control);

// The shown controls of the window (the window itself included) that are
// smaller than their least size, one line each: "objectName (Class): 120x3,
// needs 120x22". Controls that 'skip' answers true for are left out, with
// everything inside them.
QStringList SqueezedChildren(const QWidget* window, const std::function<bool(const QWidget*)>& skip = {});

// Whether the window, as it is now, lies inside the primary screen's free area.
bool InsideScreen(const QWidget* window);

// Push buttons of the window that are flat without the flat look's button
// routine (MakeFlatButton): they have no frame and no hover, and read as
// labels. One line each: "objectName (caption)".
QStringList ButtonsThatLookLikeLabels(const QWidget* window);

// Lists of the window whose rows are lower than their check boxes: a check
// box needs its height (the style's indicator) and one free pixel above and
// below, else it touches the next row's and looks cut. One line per list:
// "objectName (Class): row 0 is 14 high, its check box needs 16". Lists that
// 'skip' answers true for (or for what holds them) are left out.
QStringList CutCheckBoxes(const QWidget* window, const std::function<bool(const QWidget*)>& skip = {});

// The findings one per line, for readable test failures:
//   EXPECT_EQ(Lines(SqueezedChildren(&d)), "");
std::string Lines(const QStringList& findings);

}  // namespace zuvtest
