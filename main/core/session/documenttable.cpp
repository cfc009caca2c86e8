/*
 * Tracks which numbered slots hold open documents and carries the checks and texts used around
 * opening, saving and listing them. A request passes CheckOpenRequest, which consults the table
 * without changing it; a slot is occupied only by take and given back by release. The used flags,
 * their count and the lowest-free hint have to change together, because the searches rely on the
 * count to stop early and on the hint to start late. Recent files and column layouts are plain
 * list helpers apart from the table.
 */
#include "session/documenttable.h"

#include "program/activewindow.h"
#include "files/pathcheck.h"
#include "catalog/catalog.h"
#include "text/paths.h"

#include <QDir>
#include <QFile>

namespace zuv {

// One element more than there are slots lets the 1-based slot number serve as the index; element 0
// stays unused, which frees 0 to mean "none" in the results.
DocumentTable::DocumentTable() : used_(kSlots + 1, 0), windows_(kSlots + 1, nullptr) {}

int DocumentTable::LowestFreeSlot() const {
  for (int s = lowestHint_; s <= kSlots; ++s)
    if (!used_[s]) return s;
  return 0;
}

bool DocumentTable::take(int slot, ActiveWindow* window) {
  if (slot < 1 || slot > kSlots) return false;
  // Taking a slot that is in use replaces its window but must not count it twice.
  if (!used_[slot]) ++usedCount_;
  used_[slot] = 1;
  windows_[slot] = window;
  // Slots below the hint are all used; taking the hint slot moves it up.
  while (lowestHint_ <= kSlots && used_[lowestHint_]) ++lowestHint_;
  return true;
}

void DocumentTable::release(int slot) {
  if (slot < 1 || slot > kSlots || !used_[slot]) return;
  used_[slot] = 0;
  --usedCount_;
  // With slots 1 to 5 used the hint is 6. Releasing 2 lowers it to 2, and taking 2 again moves it
  // past 3, 4 and 5 back to 6. The old window pointer stays in windows_, so used_ has to be tested
  // before it is read.
  if (slot < lowestHint_) lowestHint_ = slot;
}

bool DocumentTable::used(int slot) const { return slot >= 1 && slot <= kSlots && used_[slot]; }

ActiveWindow* DocumentTable::window(int slot) const { return used(slot) ? windows_[slot] : nullptr; }

std::vector<ActiveWindow*> DocumentTable::usedWindows() const {
  std::vector<ActiveWindow*> out;
  out.reserve(size_t(usedCount_));
  for (int s = 1; s <= kSlots && int(out.size()) < usedCount_; ++s)
    if (used_[s]) out.push_back(windows_[s]);
  return out;
}

int DocumentTable::findOpen(const QString& path) const {
  int seen = 0;
  for (int s = 1; s <= kSlots && seen < usedCount_; ++s) {
    if (!used_[s]) continue;
    // Counted before the window is looked at, so a used slot with a null window still brings the
    // early stop nearer.
    ++seen;
    if (windows_[s] && SameFile(windows_[s]->caption(), path)) return s;
  }
  return 0;
}

int DocumentTable::nextDocument() {
  // Document numbers run apart from slots: releasing a slot does not give its number back.
  ++DocumentCounter;
  NewDocumentName = DocumentName(DocumentCounter);
  return DocumentCounter;
}

QString DocumentName(int number) { return QStringLiteral("Document ") + QString::number(number); }

QString WorkingFilePath(const QString& programFolder, int number) {
  return QDir(programFolder).filePath(DocumentName(number) + QStringLiteral(".tmp"));
}

namespace docmsg {
QString TooManyDocuments() {
  return QStringLiteral(
      "WHAT THE F...? - There are too many Documents. ZUV does not support more than 64000 documents!!!");
}
QString WrongExtension() { return QStringLiteral("The file MUST have the extension \".zuv\" !"); }
QString AlreadyOpen(const QString& path) {
  return QStringLiteral("The Document \"") + path + QStringLiteral("\" is already open.");
}
QString VersionTooNew() {
  return QStringLiteral(
      "The ZUV-file-format seems to be too new for this version of ZUV!\r"
      "Check the file and visit our website for updates.");
}
QString LoadFailed() {
  return QStringLiteral(
      "An Error Occured while loading the ZUV!\r"
      "Make sure that the file does really exist and is a valid ZUV.");
}
QString SaveFailed() { return QStringLiteral("Unable to save file!"); }
QString SaveQuestion(const QString& caption) {
  return QStringLiteral("Would you like to save the changes in: \"") + caption + QStringLiteral("\" ?");
}
}  // namespace docmsg

bool HasCatalogExtension(const QString& path) {
  const PathParts p = SplitNativePath(path);
  return p.Extension.toLower() == QLatin1String("zuv");
}

OpenCheck CheckOpenRequest(const QString& path, const DocumentTable& table) {
  // The first check that fails decides the answer, so with a full table the search for an open
  // copy is not reached.
  if (path.isEmpty()) return OpenCheck::Cancelled;
  if (!HasCatalogExtension(path)) return OpenCheck::WrongExtension;
  if (table.LowestFreeSlot() == 0) return OpenCheck::TooManyDocuments;
  if (table.findOpen(path) != 0) return OpenCheck::AlreadyOpen;
  return OpenCheck::Ok;
}

VersionCheck CheckCatalogVersion(const QString& path, int acceptedVersion) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return VersionCheck::Unreadable;
  const QByteArray head = f.read(kHeaderSize);
  // Shorter than a header: not a catalog at all, whatever its first byte says.
  if (head.size() < kHeaderSize) return VersionCheck::Unreadable;
  // The first byte is the version, read as unsigned: as a signed char, 200 would become -56 and
  // pass as old.
  if (static_cast<unsigned char>(head[0]) > acceptedVersion) return VersionCheck::TooNew;
  return VersionCheck::Ok;
}

namespace recent {

void Add(QStringList& list, const QString& path) {
  const QString p = path.trimmed();
  if (p.isEmpty()) return;
  const QString upper = p.toUpper();
  // Going backwards keeps the indexes still to be visited valid after a removal. The match ignores
  // case, and the spelling just given replaces the earlier one.
  for (qsizetype i = list.size() - 1; i >= 0; --i)
    if (list[i].toUpper() == upper) list.removeAt(i);
  while (list.size() > kMax - 1) list.removeLast();
  list.prepend(p);
}

QString ItemKey(int index) { return QStringLiteral("recentfile") + QString::number(index); }

QString ItemCaption(int index, const QString& path) {
  // The last three characters are kept: index 0 makes "000&1" and then "0&1", index 9 makes
  // "000&10" and then "&10".
  const QString numbered = QStringLiteral("000&") + QString::number(index + 1);
  return numbered.right(3) + QLatin1Char(' ') + path;
}

}  // namespace recent

QStringList ColumnLayoutNames(const QString& configFolder) {
  QDir dir(configFolder);
  // The listing of a file list box: file names only, sorted by name without
  // regard to case.
  const QStringList files =
      dir.entryList({QStringLiteral("*.zlc")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
  QStringList names;
  names.reserve(files.size());
  // The four characters cut off are ".zlc". The name filter ignores case, so "Wide.ZLC" is listed
  // as "Wide" too.
  for (const QString& f : files) names.append(f.left(f.size() - 4));
  return names;
}

QString ColumnLayoutItemKey(int index) { return QStringLiteral("chset") + QString::number(index); }

QString ColumnLayoutItemCaption(const QString& name) { return QStringLiteral("&") + name; }

}  // namespace zuv
