// The runner's rules: AddOnTag, wait modes, event lists, post-run calls,
// program resolution and the wait.
#include "testsupport.h"

#include "extensions/runrules.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Readable failures: QString as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace zuv;

TEST(AddOnTag, ModeFieldIsEightCharacters) {
  // An empty mode still takes up its eight blanks, so the events begin at position 8 in any tag.
  EXPECT_EQ(MakeAddOnTag(QString(), QString(), QStringLiteral("P")), QStringLiteral("        -P"));
  EXPECT_EQ(MakeAddOnTag(QStringLiteral("yes"), QStringLiteral("REFRESH#"), QStringLiteral("TOOLS\\X.EXE /A")),
            QStringLiteral("yes     REFRESH#-TOOLS\\X.EXE /A"));
  // A longer mode is cut to eight characters, "TWELVECH", and does not push the events along.
  EXPECT_EQ(MakeAddOnTag(QStringLiteral("TWELVECHARSX"), QString(), QStringLiteral("P")), QStringLiteral("TWELVECH-P"));
}

TEST(AddOnTag, SplitsAtTheFirstDashAfterTheModeField) {
  struct Case {
    const char* tag;
    bool ok;
    const char* mode;
    const char* events;
    const char* program;
  };
  // The search for the dash begins at position 8. In "T-500   -P" it therefore finds the one
  // before "P", and in the first case the dashes of "X-1.EXE -v" stay with the program. Without a
  // dash from there on the split fails, but an empty program behind one is fine.
  const Case cases[] = {
      {"yes     REFRESH#TOCRESET#-TOOLS\\X-1.EXE -v", true, "yes", "REFRESH#TOCRESET#", "TOOLS\\X-1.EXE -v"},
      {"        -P", true, "", "", "P"},
      {"T-500   -P", true, "T-500", "", "P"},  // a dash inside the mode field does not count
      {"fast    -", true, "fast", "", ""},
      {"fast    ", false, "", "", ""},
      {"yes     NODASH", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const Case& c : cases) {
    AddOnTagParts p;
    ASSERT_EQ(SplitAddOnTag(QString::fromUtf8(c.tag), &p), c.ok) << c.tag;
    // After a failed split nothing is expected of the parts.
    if (!c.ok) continue;
    EXPECT_EQ(p.mode, QString::fromUtf8(c.mode)) << c.tag;
    EXPECT_EQ(p.events, QString::fromUtf8(c.events)) << c.tag;
    EXPECT_EQ(p.program, QString::fromUtf8(c.program)) << c.tag;
  }
}

TEST(WaitModes, EveryModeOfTheTable) {
  using K = WaitMode::Kind;
  struct Case {
    const char* mode;
    K kind;
    int ms;
  };
  // The time must lie above 10 and not above 10000, so t11 and t10000 pass while t10 and t10001 do
  // not. Only the leading number counts: "t 2500x" gives 2500 and "t12.5" gives 12. An empty mode
  // waits like "yes", but an unknown word does not wait at all.
  const Case cases[] = {
      {"yes", K::Lock, 0},       {"YES", K::Lock, 0},      {"", K::Lock, 0},           {"fast", K::Fast, 0},
      {"FAST", K::Fast, 0},      {"T500", K::Timed, 500},  {"t11", K::Timed, 11},      {"t10000", K::Timed, 10000},
      {"t10", K::BadTimeout, 0}, {"t10001", K::BadTimeout, 0}, {"tabc", K::BadTimeout, 0}, {"t", K::BadTimeout, 0},
      {"t 2500x", K::Timed, 2500}, {"t12.5", K::Timed, 12},  {"no", K::NoWait, 0},       {"NOWAIT", K::NoWait, 0},
      {"yes!", K::NoWait, 0},
  };
  for (const Case& c : cases) {
    const WaitMode w = ParseWaitMode(QString::fromUtf8(c.mode));
    EXPECT_EQ(int(w.kind), int(c.kind)) << c.mode;
    if (c.kind == K::Timed) {
      EXPECT_EQ(w.milliseconds, c.ms) << c.mode;
    }
  }
}

TEST(EventLists, NameFollowedByHashWithoutRegardToCase) {
  EXPECT_TRUE(EventListHas(QStringLiteral("ZUVLOAD#ZUVCLOSE#"), QStringLiteral("zuvclose")));
  EXPECT_TRUE(EventListHas(QStringLiteral("zuvload#"), QStringLiteral("ZUVLOAD")));
  // A name counts only with its "#", so an unfinished last entry is not found.
  EXPECT_FALSE(EventListHas(QStringLiteral("ZUVLOAD"), QStringLiteral("ZUVLOAD")));
  EXPECT_FALSE(EventListHas(QStringLiteral("ZUVREFRESHL#"), QStringLiteral("ZUVREFRESHF")));
  EXPECT_FALSE(EventListHas(QString(), QStringLiteral("ZUVSTART")));
}

TEST(PostRunCalls, TheLoopOfEventStart) {
  struct Case {
    const char* list;
    QStringList calls;
  };
  // The first call is taken whenever it has a "#", even an empty one; after that the loop goes on
  // only while more than two characters are left. "A#B#C" gives A, then B out of the three
  // characters "B#C", and stops at "C".
  const Case cases[] = {
      {"LISTREFRESH#BOGUS#TOCRESET#", {"LISTREFRESH", "BOGUS", "TOCRESET"}},
      {"LISTREFRESH#X#", {"LISTREFRESH"}},  // "X#" is 2 characters: the loop stops before it
      {"LISTREFRESH#XY#", {"LISTREFRESH", "XY"}},
      {"REFRESH", {}},
      {"", {}},
      {"#", {""}},
      {"  refresh #", {"  refresh "}},
      {"A#B#C", {"A", "B"}},
  };
  for (const Case& c : cases) EXPECT_EQ(PostRunCallTexts(QString::fromUtf8(c.list)), c.calls) << c.list;
}

TEST(PostRunCalls, RecognisedUpperCasedAndTrimmed) {
  EXPECT_EQ(ClassifyPostRunCall(QStringLiteral(" hardrefresh ")), PostRunCall::HardRefresh);
  EXPECT_EQ(ClassifyPostRunCall(QStringLiteral("Refresh")), PostRunCall::Refresh);
  EXPECT_EQ(ClassifyPostRunCall(QStringLiteral("LISTREFRESH")), PostRunCall::ListRefresh);
  EXPECT_EQ(ClassifyPostRunCall(QStringLiteral("folderrefresh")), PostRunCall::FolderRefresh);
  EXPECT_EQ(ClassifyPostRunCall(QStringLiteral("TOCRESET")), PostRunCall::TocReset);
  // Blanks alone are skipped, which is not the same as an unknown call.
  EXPECT_EQ(ClassifyPostRunCall(QStringLiteral("   ")), PostRunCall::Skip);
  EXPECT_EQ(ClassifyPostRunCall(QStringLiteral("REFRESHX")), PostRunCall::Unknown);
  EXPECT_EQ(NormalizedPostRunCall(QStringLiteral(" bogus ")), QStringLiteral("BOGUS"));
}

TEST(ExtensionPrograms, ResolvedInsidePluginsWithoutRegardToCase) {
  QTemporaryDir dir;
  const QString plugins = dir.filePath(QStringLiteral("PLUGINS"));
  QDir().mkpath(plugins + QStringLiteral("/Tools"));
  zuvtest::WriteFile(plugins + QStringLiteral("/Tools/X.exe"), "");
  zuvtest::WriteFile(plugins + QStringLiteral("/ren.sh"), "");
  zuvtest::WriteFile(plugins + QStringLiteral("/My Tool.sh"), "");
  struct Case {
    const char* declared;
    QString program;
    QStringList arguments;
  };
  // Names found on disk take the spelling they have there. For "TOOLS\MISSING\Y" that is the
  // folder Tools only, and the missing rest stays as declared. A leading backslash still means
  // inside PLUGINS, a drive letter does not, and quotes hold a name or an argument with blanks
  // together.
  const Case cases[] = {
      {"TOOLS\\X.EXE", plugins + "/Tools/X.exe", {}},
      {"\\REN.SH /ST /I", plugins + "/ren.sh", {"/ST", "/I"}},
      {"ren.sh", plugins + "/ren.sh", {}},
      {"\"MY TOOL.SH\" \"AN ARG\" B", plugins + "/My Tool.sh", {"AN ARG", "B"}},
      {"TOOLS\\MISSING\\Y", plugins + "/Tools/MISSING/Y", {}},
      {"C:\\X.EXE", "C:/X.EXE", {}},
      {"/BIN/SH -C", "/bin/sh", {"-C"}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    const ExtensionCommand cmd = ResolveExtensionCommand(plugins, QString::fromUtf8(c.declared));
    EXPECT_EQ(cmd.program, c.program) << c.declared;
    EXPECT_EQ(cmd.arguments, c.arguments) << c.declared;
  }
}

namespace {

// One look at a running extension: milliseconds since the start of the wait, whether the lock is
// there, the state of the program, and the answer expected.
struct Poll {
  qint64 at;
  bool lock;
  ProcessState state;
  WaitEnd expected;
};

// All polls go to one ExtensionWait, because its answer depends on earlier ones, such as whether a
// lock was ever seen. They must be listed in order of time. With lockSeen the wait starts as if
// the lock had been seen already.
void RunWait(const char* what, WaitMode mode, bool lockSeen, const std::vector<Poll>& polls) {
  SCOPED_TRACE(what);
  ExtensionWait wait(mode, lockSeen);
  for (const Poll& p : polls) EXPECT_EQ(int(wait.poll(p.at, p.lock, p.state)), int(p.expected)) << "at " << p.at;
}

}  // namespace

TEST(ExtensionWaits, EndByLockProcessAndTime) {
  const auto R = ProcessState::Running;
  const auto F = ProcessState::Finished;
  const auto C = ProcessState::Crashed;
  const WaitMode lock{WaitMode::Kind::Lock, 0};
  const WaitMode fast{WaitMode::Kind::Fast, 0};
  const WaitMode timed{WaitMode::Kind::Timed, 500};
  // Once a lock was seen, the 10 s limit no longer applies to a running program: at 20000 it still
  // waits.
  RunWait("lock seen, then gone", lock, false,
      {{0, false, R, WaitEnd::Waiting}, {50, true, R, WaitEnd::Waiting}, {9000, true, R, WaitEnd::Waiting},
       {20000, true, R, WaitEnd::Waiting}, {20050, false, F, WaitEnd::LockGone}});
  RunWait("lock gone, the program still ends: a short grace", lock, false,
      {{0, true, R, WaitEnd::Waiting}, {50, false, R, WaitEnd::Waiting}, {2000, false, R, WaitEnd::Waiting},
       {2100, false, F, WaitEnd::LockGone}});
  // The grace counts from the poll that first misses the lock: 50 + 3000 = 3050.
  RunWait("lock gone, the program keeps running past the grace", lock, false,
      {{0, true, R, WaitEnd::Waiting}, {50, false, R, WaitEnd::Waiting}, {3050, false, R, WaitEnd::LockGone}});
  RunWait("never a lock: 10 s", lock, false, {{0, false, R, WaitEnd::Waiting}, {9950, false, R, WaitEnd::Waiting},
                                          {10000, false, R, WaitEnd::TimedOut}});
  RunWait("never a lock, the program ends", lock, false,
      {{0, false, R, WaitEnd::Waiting}, {300, false, F, WaitEnd::ProcessEnded}});
  // Lock and program are both gone at the same poll, so no grace is needed, and the lock decides
  // the answer.
  RunWait("removed the lock and ended between two polls", lock, false,
      {{0, true, R, WaitEnd::Waiting}, {50, false, F, WaitEnd::LockGone}});
  // The 10 s count from the start of the wait, not from the program's end at 100.
  RunWait("ended and left the lock: 10 s bound", lock, false,
      {{0, true, R, WaitEnd::Waiting}, {100, true, F, WaitEnd::Waiting}, {10000, true, F, WaitEnd::TimedOut}});
  RunWait("crashed with the lock", lock, false, {{0, true, R, WaitEnd::Waiting}, {100, true, C, WaitEnd::Crashed}});
  RunWait("fast: no start-up time-out while the program runs", fast, true,
      {{0, true, R, WaitEnd::Waiting}, {60000, true, R, WaitEnd::Waiting}, {60050, false, F, WaitEnd::LockGone}});
  RunWait("fast: the program is gone, the lock stays", fast, true,
      {{0, true, R, WaitEnd::Waiting}, {2000, true, F, WaitEnd::Waiting}, {10000, true, F, WaitEnd::TimedOut}});
  // The very first poll is already past the bound, so a lock left by an ended program gives no
  // further waiting.
  RunWait("fast: gone after the bound", fast, true, {{30000, true, F, WaitEnd::TimedOut}});
  // The lock plays no part in a timed wait: its absence at 499 does not end it, and its presence
  // at 500 does not prolong it.
  RunWait("timed: its time", timed, false, {{0, true, R, WaitEnd::Waiting}, {499, false, R, WaitEnd::Waiting},
                                        {500, true, R, WaitEnd::TimeElapsed}});
  RunWait("timed: the program ends first", timed, false, {{100, false, F, WaitEnd::ProcessEnded}});
  RunWait("timed: crash", timed, false, {{100, false, C, WaitEnd::Crashed}});
}
