#pragma once
#include "adding/treeadding.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace zuv {

class Core;

// What the adding dialogs need of the main window.
struct AddingHost {
  QWidget* owner = nullptr;  // the main window
  // expshowing("add") of the main window.
  std::function<QString()> showAddDialog;
  // dispatch("folder_create").
  std::function<void()> createFolder;
  FileScanner scanner;  // empty: the program's scanner
};

// "addmnu0" / "entry_add_wizard": the tree-adding wizard, modal over the owner.
void ShowTreeAddingWizard(Core& core, const AddingHost& host);
// "addmnu1" / "entry_add_audiocd": the audio-CD wizard, modal over the owner.
void ShowAudioCdWizard(Core& core, const AddingHost& host);
// "addmnu2" / "entry_add_manually": the file-adding list, opened on the add
// dialog when the active document has a folder.
void ShowFileAddingList(Core& core, const AddingHost& host);
// Files dropped on the main window or a document's entry list: the list is
// shown without being modal and the files become its rows.
void AddDroppedFilesToList(Core& core, const AddingHost& host, const QStringList& paths);

}  // namespace zuv
