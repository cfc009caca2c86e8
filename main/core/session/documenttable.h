#pragma once
#include <QString>
#include <QStringList>

#include <vector>

namespace zuv {

class ActiveWindow;
class Core;

// The program-wide table of document windows: 64000 slots numbered 1 to
// 64000, each a used flag and the window in it. A window learns its slot as
// its mynumber; closing the window frees the slot. It also keeps the counter
// that names every document window of a run and the flags that pass between
// the document commands and a document window while it loads or closes.
class DocumentTable {
 public:
  static constexpr int kSlots = 64000;

  DocumentTable();

  // The lowest slot whose used flag is clear, 0 when all are used.
  int LowestFreeSlot() const;
  // Marks the slot used by the window. False for a number outside 1..64000.
  bool take(int slot, ActiveWindow* window);
  // Clears the used flag; a number outside 1..64000 (a dropped catalog's
  // window has 0) frees nothing. The window reference stays until the slot is
  // taken anew, but is no longer handed out.
  void release(int slot);
  bool used(int slot) const;
  // The window of a used slot, else null.
  ActiveWindow* window(int slot) const;
  int usedCount() const { return usedCount_; }
  // The windows of the used slots in slot order.
  std::vector<ActiveWindow*> usedWindows() const;
  // The slot of the first used window whose caption names the same file as
  // the path (device and inode; two spellings, a link or a hard link of one
  // catalog are one document), 0 when there is none. Names differing only in
  // case are different files here.
  int findOpen(const QString& path) const;

  // DocumentCounter: raised by one before each document window is created;
  // the number in the window's title and working file. Never reused in a run.
  int DocumentCounter = 0;
  // NewDocumentName: "Document " and the counter, set with each raise.
  QString NewDocumentName;
  // Raises the counter and sets NewDocumentName; returns the new number.
  int nextDocument();

  // Flags between the document commands and the document windows.
  bool CreatingNewDocument = false;
  bool CloseWithoutPrompt = false;
  bool ClosedByRefresh = false;

 private:
  std::vector<unsigned char> used_;
  std::vector<ActiveWindow*> windows_;
  int usedCount_ = 0;
  int lowestHint_ = 1;  // no free slot below it
};

// "Document N"
QString DocumentName(int number);
// The working file of document N: "Document N.tmp" in the program folder.
QString WorkingFilePath(const QString& programFolder, int number);

// The messages of the document commands, word for word.
namespace docmsg {
QString TooManyDocuments();
QString WrongExtension();
QString AlreadyOpen(const QString& path);
QString VersionTooNew();
QString LoadFailed();
QString SaveFailed();
QString SaveQuestion(const QString& caption);
}  // namespace docmsg

// True when the path's extension, lower-cased, is "zuv" (native or "\" path).
bool HasCatalogExtension(const QString& path);

// What opening a catalog path runs into before a window is made.
enum class OpenCheck { Ok, Cancelled, WrongExtension, TooManyDocuments, AlreadyOpen };
OpenCheck CheckOpenRequest(const QString& path, const DocumentTable& table);

// The first byte of a catalog file, its format version.
enum class VersionCheck { Ok, TooNew, Unreadable };
VersionCheck CheckCatalogVersion(const QString& path, int acceptedVersion);

// The recent-files list: paths, newest first, at most 10.
namespace recent {
inline constexpr int kMax = 10;
// RecentAdd: trims the path, removes every entry equal to it when both are
// upper-cased, keeps at most 9 older entries and puts the path first. An empty
// path changes nothing.
void Add(QStringList& list, const QString& path);
// The menu item of entry i (0-based): key "recentfile<i>" and caption: the
// last three characters of "000&" and i+1, a blank, the path.
QString ItemKey(int index);
QString ItemCaption(int index, const QString& path);
}  // namespace recent

// The column-layout menu items: the layout files "*.zlc" in the folder, in
// listing order, as layout names (file name without its last four characters).
QStringList ColumnLayoutNames(const QString& configFolder);
QString ColumnLayoutItemKey(int index);      // "chset<i>"
QString ColumnLayoutItemCaption(const QString& name);  // "&" + name

}  // namespace zuv
