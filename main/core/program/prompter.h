#pragma once
#include <QString>

namespace zuv {

enum class MsgIcon { None, Information, Exclamation, Critical, Question };

// The six values the duplicate dialog shows.
struct DuplicateQuestion {
  QString oldName, oldSize, oldDate;
  QString newName, newSize, newDate;
};

// Answers to a failure while scanning one file.
enum class FileErrorAnswer { Abort, Retry, Ignore };

// Messages and questions that core routines need. The program answers them
// with message boxes and dialogs; tests answer them from a script.
class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual void tell(const QString& title, const QString& text, MsgIcon icon) = 0;
  // Yes/No question: true for Yes.
  virtual bool askYesNo(const QString& title, const QString& text, MsgIcon icon) = 0;
  // The same with No as the default button: for questions whose Yes is risky.
  virtual bool askYesNoDefaultNo(const QString& title, const QString& text, MsgIcon icon) {
    return askYesNo(title, text, icon);
  }
  // The duplicate-entry dialog: returns "keepold", "keepall", "delold",
  // "delall", or "" when it was closed without a button.
  virtual QString askDuplicate(const DuplicateQuestion& q) = 0;
  // A failure while scanning a file: stop the run, try again, or skip the file.
  virtual FileErrorAnswer askFileError(const QString& title, const QString& text) {
    tell(title, text, MsgIcon::Critical);
    return FileErrorAnswer::Ignore;
  }
  // The scan error box: an error the program can name offers Abort, Retry
  // and Ignore; any other only Retry and Cancel (answered as Abort).
  virtual FileErrorAnswer askScanError(const QString& title, const QString& text, bool knownError) {
    (void)knownError;
    return askFileError(title, text);
  }
};

// Says nothing, answers No / "" / Ignore: for headless use.
class SilentPrompter : public Prompter {
 public:
  void tell(const QString&, const QString&, MsgIcon) override {}
  bool askYesNo(const QString&, const QString&, MsgIcon) override { return false; }
  QString askDuplicate(const DuplicateQuestion&) override { return QString(); }
  FileErrorAnswer askFileError(const QString&, const QString&) override { return FileErrorAnswer::Ignore; }
};

}  // namespace zuv
