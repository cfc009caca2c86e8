#pragma once
#include <QString>

#include <functional>

namespace zuv {

class Core;
class DocumentView;

// The entry commands of a document window: delete, copy and move through the
// target picker, and CopyMove, which an entries drop on the folder tree calls
// directly. They work on the rows selected in the window's entry list; the file work is the
// catalog core's, the window hides its list meanwhile and fills it again from
// the working file afterwards.
class EntryCommands {
 public:
  struct Hooks {
    std::function<QString()> workingFile;
    // Raises an extension event ("ENTRYDEL", "ENTRYCOPY", "ENTRYMOVE").
    std::function<void(const QString& eventName)> plugStart;
    // The target picker in entry mode on the working file: the chosen
    // folder's ID followed by "\", "" when cancelled.
    std::function<QString(const QString& workingFile)> pickTarget;
  };
  EntryCommands(Core& core, DocumentView& view, Hooks hooks);

  void deleteSelectedEntries();
  void copySelectedEntries();
  void moveSelectedEntries();
  // action: "copy" or "move"; targetFolderId: the target folder's 8-digit ID.
  void CopyMove(const QString& action, const QString& targetFolderId);

 private:
  void pickAndCopyMove(const QString& action);
  void listHidden(bool hidden);
  Core& core_;
  DocumentView& view_;
  Hooks hooks_;
};

}  // namespace zuv
