#pragma once
#include "program/activewindow.h"
#include "program/core.h"
#include "program/prompter.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>

namespace zuvtest {

// A prompter that records every message and answers from a script.
class ScriptedPrompter : public zuv::Prompter {
 public:
  struct Message {
    QString title, text;
    zuv::MsgIcon icon;
  };
  void tell(const QString& title, const QString& text, zuv::MsgIcon icon) override;
  bool askYesNo(const QString& title, const QString& text, zuv::MsgIcon icon) override;
  QString askDuplicate(const zuv::DuplicateQuestion& q) override;
  zuv::FileErrorAnswer askFileError(const QString& title, const QString& text) override;

  std::deque<bool> yesNoAnswers;          // default No when empty
  std::deque<QString> duplicateAnswers;   // default "" when empty
  std::deque<zuv::FileErrorAnswer> fileErrorAnswers;  // default Ignore
  QList<Message> told;
  QList<Message> asked;
  QList<zuv::DuplicateQuestion> duplicateQuestions;
};

// A stand-in for the active document window.
class FakeWindow : public zuv::ActiveWindow {
 public:
  bool isSearchWindow() const override { return search; }
  QString workingFile() const override { return cfn; }
  bool changed() const override { return changedFlag; }
  void setChanged(bool c) override { changedFlag = c; }
  QString caption() const override { return title; }
  QString selectedFolderId() const override { return folderId; }
  bool subViewing() const override { return subView; }
  QList<QByteArray> selectedEntryLines() const override { return selected; }
  // What the window holds back (the entry editor's edits) is written by
  // onFlush, which says whether that worked.
  bool flushPendingEdits() override {
    ++flushes;
    return onFlush ? onFlush() : true;
  }

  std::function<bool()> onFlush;
  int flushes = 0;
  bool search = false;
  QString cfn, title, folderId;
  bool changedFlag = false, subView = false;
  QList<QByteArray> selected;
};

// A temporary program folder with a Core on it and a fake active window.
class CoreFixture {
 public:
  CoreFixture();
  QString path(const QString& name) const { return dir.filePath(name); }
  // Writes bytes to a file in the folder and returns its path.
  QString write(const QString& name, const QByteArray& bytes) const;
  QByteArray read(const QString& name) const;

  QTemporaryDir dir;
  ScriptedPrompter prompter;
  FakeWindow window;
  std::unique_ptr<zuv::Core> core;
};

QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);

// A catalog from folder records and entry lines (CR LF, correct header).
QByteArray MakeCatalog(const QList<QStringList>& folders, const QList<QByteArray>& entries);
// An entry line from a folder ID and up to 22 fields.
QByteArray MakeEntry(const QString& folderId, const QStringList& fields);

// What a full disk's message says: "No space left on device: the file needs
// [about |more than ]N unit, M unit are free" (found false when it does not).
struct DiskFull {
  bool found = false;
  QString qualifier;  // "", "about" or "more than"
  qint64 needed = -1, free = -1;
};
DiskFull ReadDiskFull(const QString& report);

// A small file system (tmpfs) mounted over a folder while the object lives;
// mounted() is false where that is not allowed (the test is then skipped).
class SmallFileSystem {
 public:
  SmallFileSystem(const QString& folder, const char* size);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }
  qint64 freeBytes() const;  // what a user may still write there

 private:
  QString folder_;
  bool mounted_ = false;
};

}  // namespace zuvtest
