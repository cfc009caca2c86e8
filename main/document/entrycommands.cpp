/*
 * Runs the delete, copy and move commands on the rows selected in the entry list. A command shows
 * a status text, hides the list, takes the selected lines and hands them with the working file's
 * name to a catalog function. On failure it brings the list back, tells the user and stops; on
 * success it raises the extension event first and then has the view fill the list again. Copy and
 * move ask the target picker for a folder and meet in CopyMove.
 */
#include "entrycommands.h"

#include "documentview.h"
#include "entrylistview.h"

#include "catalog/entryops.h"
#include "program/core.h"
#include "program/prompter.h"

namespace zuv {

EntryCommands::EntryCommands(Core& core, DocumentView& view, Hooks hooks)
    : core_(core), view_(view), hooks_(std::move(hooks)) {}

void EntryCommands::listHidden(bool hidden) {
  EntryListView* list = view_.listView();
  if (hidden)
    list->hide();
  else if (view_.currentTab() == 0)
    list->show();  // the editor tab keeps the list hidden
}

void EntryCommands::deleteSelectedEntries() {
  // An empty list ends the command before the user is asked anything.
  if (view_.listView()->rowCount() == 0) return;
  if (!core_.prompter().askYesNo(QStringLiteral("Question"), QStringLiteral("Are you sure to delete the selected entries?"),
                                 MsgIcon::None))
    return;
  const QString file = hooks_.workingFile();
  core_.status(QStringLiteral("Removing selected entries..."));
  listHidden(true);
  const EntryLineBlock selected = view_.selectedEntryLineBlock();
  const EntryCommandResult r = DeleteEntries(core_, file, selected.lines());
  // Put back on both outcomes, before an error prompt can hold the command up.
  core_.ProgressValue = 0;
  listHidden(false);
  if (!r.ok) {
    core_.status(QString());
    core_.prompter().tell(QStringLiteral("ZUV-Error"),
                          QStringLiteral("Unable to delete the selected entries from \"%1\": %2\nThe catalog is unchanged.")
                              .arg(file, r.error),
                          MsgIcon::Critical);
    return;
  }
  if (hooks_.plugStart) hooks_.plugStart(QStringLiteral("ENTRYDEL"));
  core_.status(QString());
  view_.showEntries();
}

void EntryCommands::copySelectedEntries() { pickAndCopyMove(QStringLiteral("copy")); }

void EntryCommands::moveSelectedEntries() { pickAndCopyMove(QStringLiteral("move")); }

void EntryCommands::pickAndCopyMove(const QString& action) {
  if (!hooks_.pickTarget) return;
  const QString target = hooks_.pickTarget(hooks_.workingFile());
  if (target.isEmpty()) return;  // cancelled
  // The picker's answer ends in a backslash, which left(8) drops: "00000012\" becomes "00000012".
  CopyMove(action, target.left(8));
}

void EntryCommands::CopyMove(const QString& action, const QString& targetFolderId) {
  if (view_.listView()->rowCount() == 0) {
    // The catalog is not called on this path, so DuplicateMode is emptied here and no value is
    // carried over into a later command.
    core_.DuplicateMode.clear();
    return;
  }
  // Anything other than exactly "copy" runs as a move.
  const bool copy = action == QLatin1String("copy");
  const QString file = hooks_.workingFile();
  core_.status(copy ? QStringLiteral("Copying selected entries...") : QStringLiteral("Moving selected entries..."));
  listHidden(true);
  // Kept to the end of the method, because the copy case selects these lines again after
  // showEntries has refilled the list.
  const EntryLineBlock selected = view_.selectedEntryLineBlock();
  const EntryCommandResult r =
      CopyMoveEntries(core_, file, selected.lines(), copy ? EntryAction::Copy : EntryAction::Move, targetFolderId);
  core_.ProgressValue = 0;
  if (!r.ok) {
    core_.status(QString());
    listHidden(false);
    core_.prompter().tell(QStringLiteral("ZUV-Error"),
                          QStringLiteral("Unable to %1 the selected entries in \"%2\": %3\nThe catalog is unchanged.")
                              .arg(copy ? QStringLiteral("copy") : QStringLiteral("move"), file, r.error),
                          MsgIcon::Critical);
    return;
  }
  if (hooks_.plugStart) hooks_.plugStart(copy ? QStringLiteral("ENTRYCOPY") : QStringLiteral("ENTRYMOVE"));
  core_.status(QString());
  listHidden(false);
  view_.showEntries();
  // A copy leaves its source rows where they were: they stay selected.
  if (copy && !selected.lines().isEmpty()) view_.selectEntryRows(selected.lines());
}

}  // namespace zuv
