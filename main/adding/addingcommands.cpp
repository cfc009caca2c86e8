/*
 * Opens the adding dialogs for the active document. The two wizards refuse without a document and
 * run modally on the stack, while the file-adding list lives on the heap, deletes itself on
 * closing and is shared by the menu command and by dropped files through openList.
 */
#include "addingcommands.h"

#include "activedocument.h"
#include "audiocdwizard.h"
#include "cdwizard.h"
#include "insertlist.h"

#include "program/core.h"
#include "program/prompter.h"

#include <QPointer>

namespace zuv {
namespace {

// One file-adding list at a time: files dropped while it is open join it.
QPointer<InsertList> openList;

InsertList* fileAddingList(Core& core, const AddingHost& host) {
  if (openList && openList->isVisible()) return openList;
  // A list that has closed may wait for its deletion still; it is not reused.
  if (openList) openList->deleteLater();
  InsertList::Host h{host.showAddDialog, host.createFolder, host.scanner};
  // openList turns null by itself once the list is deleted, so a closed list leaves no dangling
  // pointer for the next call.
  openList = new InsertList(core, std::move(h), host.owner);
  openList->setAttribute(Qt::WA_DeleteOnClose);
  return openList;
}

}  // namespace

void ShowTreeAddingWizard(Core& core, const AddingHost& host) {
  if (!ActiveDocument(core)) {
    core.prompter().tell(QStringLiteral("Error."), QStringLiteral("Please open the ZUV-document to add to first."),
                         MsgIcon::Exclamation);
    return;
  }
  CdWizard::Environment env;
  env.scanner = host.scanner;
  CdWizard wizard(core, host.owner, std::move(env));
  wizard.exec();
}

void ShowAudioCdWizard(Core& core, const AddingHost& host) {
  if (!ActiveDocument(core)) {
    core.prompter().tell(QStringLiteral("Error."), QStringLiteral("Please open the ZUV-document to add to first."),
                         MsgIcon::Exclamation);
    return;
  }
  AudioCdWizard wizard(core, host.owner);
  wizard.exec();
}

void ShowFileAddingList(Core& core, const AddingHost& host) {
  QPointer<InsertList> list = fileAddingList(core, host);
  if (!list->isVisible() && !list->showForActiveFolder()) return;
  // The list is tested again because it may have been closed and deleted while showForActiveFolder
  // ran. Without a folder it stays open, but no add dialog follows.
  if (list && ActiveFolderCount(core) >= 1) list->addFilesFromDialog();
}

void AddDroppedFilesToList(Core& core, const AddingHost& host, const QStringList& paths) {
  QPointer<InsertList> list = fileAddingList(core, host);
  if (!list->isVisible() && !list->showForActiveFolder()) return;
  if (list) list->addDroppedFiles(paths);
}

}  // namespace zuv
