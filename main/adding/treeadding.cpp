/*
 * Walks a directory tree and adds its files to the open catalog document, making folders where the
 * options ask for them. AddTree loads the document's folder records into memory, then AddDirectory
 * recurses: it finds or makes a folder, hands the directory's files to the scanner and goes down.
 * New folder records collect in a scratch file, and MergeTocRecords puts them behind the old ones
 * in one rewrite at the end. CurrentFolderId and NewFolderFlag are shared by all levels of the
 * recursion, so the order of steps in AddDirectory matters. Listbuf, idbuf and storedPaths_ run in
 * parallel, and pathIndex_ holds positions in them.
 */
#include "treeadding.h"

#include "directorylister.h"

#include "catalog/catalog.h"
#include "program/core.h"
#include "catalog/lineio.h"
#include "program/prompter.h"
#include "text/text.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace zuv {
namespace {

const QString kErrorDot = QStringLiteral("Error.");
const QString kTempToc = QStringLiteral("temptoc.tmp");
const QString kTempFil = QStringLiteral("tempfil.tmp");

QString withSlash(const QString& dir) { return dir.endsWith(u'/') ? dir : dir + u'/'; }

// The walker shows a directory without its trailing "/", except the root.
QString walkerPath(const QString& dir) {
  // The loop stops at one character, so "/" survives while "/data//" becomes "/data".
  QString p = dir;
  while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  return p;
}

QString childPath(const QString& dir, const QString& name) { return withSlash(dir) + name; }

// True when every line of the text ends in CR LF and no other CR is in it.
bool allCrLf(QByteArrayView text) {
  const char* p = text.data();
  const char* end = p + text.size();
  qsizetype lines = 0;
  while (const char* lf = static_cast<const char*>(memchr(p, '\n', size_t(end - p)))) {
    // The test for the first byte must come first, since lf[-1] would otherwise lie before the
    // text.
    if (lf == text.data() || lf[-1] != '\r') return false;
    ++lines;
    p = lf + 1;
  }
  // Each line feed accounts for one CR, so a surplus means a CR inside a line: "a\rb\r\n" has one
  // line but two CRs and is copied line by line.
  return std::count(text.begin(), text.end(), '\r') == lines;
}

// Copies the rest of a file, from a byte offset on, line by line with CR LF
// after every line. Catalogs mostly end their lines so already; those blocks
// are passed on whole instead of line by line.
bool copyLines(QFile& in, qint64 from, CatalogRewriter& out, QString* error) {
  if (!in.seek(from)) {
    *error = in.errorString();
    return false;
  }
  constexpr qint64 kBlock = 4 << 20;
  QByteArray carry;
  for (;;) {
    QByteArray block = in.read(kBlock);
    // An empty read means either the end or an error. Without asking error(), a failed read would
    // pass for a complete copy.
    if (block.isEmpty()) {
      if (in.error() != QFileDevice::NoError) {
        *error = in.errorString();
        return false;
      }
      break;
    }
    // The unfinished line of the last block goes in front of this one, so no line is split at a
    // block border.
    if (!carry.isEmpty()) block.prepend(carry);
    const qsizetype cut = block.lastIndexOf('\n');
    if (cut < 0) {
      carry = std::move(block);
      continue;
    }
    // Everything up to the last line feed is complete: "ab\r\ncd" has its cut at 3, so whole is
    // "ab\r\n" and "cd" is carried over.
    const QByteArrayView whole(block.constData(), cut + 1);
    if (allCrLf(whole)) {
      // writeEntryLine adds the last CR LF itself.
      out.writeEntryLine(whole.chopped(2));
    } else {
      ForEachLine(whole, 0, [&](QByteArrayView line, qsizetype) {
        out.writeEntryLine(line);
        return true;
      });
    }
    carry = block.mid(cut + 1);
  }
  // What is left is a last line without a line feed. writeEntryLine gives it its ending like the
  // others.
  ForEachLine(QByteArrayView(carry), 0, [&](QByteArrayView line, qsizetype) {
    out.writeEntryLine(line);
    return true;
  });
  return true;
}

}  // namespace

bool CheckParentalName(QString& name, Prompter& prompter) {
  // The caller's string itself is trimmed, also when the name is then refused. A name of blanks
  // only counts as empty.
  name = name.trimmed();
  if (name.contains(u'\\')) {
    prompter.tell(kErrorDot, QStringLiteral("Backslashes are not allowed in a (parental-)foldername."),
                  MsgIcon::Exclamation);
    return false;
  }
  if (name.isEmpty()) {
    prompter.tell(kErrorDot, QStringLiteral("Please enter a name for the parental-folder."), MsgIcon::Exclamation);
    return false;
  }
  return true;
}

FilePattern ApplyFilePattern(bool onlyPattern, QString& patternText, Prompter& prompter) {
  if (!onlyPattern) return FilePattern();
  if (auto p = FilePattern::parse(patternText)) return *p;
  prompter.tell(kErrorDot, QStringLiteral("Invalid file-pattern!"), MsgIcon::Exclamation);
  // The caller's text is overwritten as well. A bad pattern does not stop the run: it goes on with
  // the default FilePattern.
  patternText = QStringLiteral("*.*");
  return FilePattern();
}

QString FolderNameOf(const QString& directoryName) {
  QString n = ReplaceControlChars(directoryName);
  // A backslash separates levels in folder paths, so a directory named "AC\DC" becomes "AC_DC" and
  // stays one level.
  n.replace(u'\\', u'_');
  return n;
}

TreeAdder::TreeAdder(Core& core, TreeAddOptions options, FileScanner scanner)
    : core_(core), opt_(std::move(options)), scan_(std::move(scanner)) {}

TreeAdder::~TreeAdder() {
  if (temptoc_.isOpen()) temptoc_.close();
}

// --- folder-section helpers --------------------------------------------------

bool TreeAdder::LoadTocCache(const QString& file, QString* error) {
  // Emptied first, because the positions kept in pathIndex_ count from the first record of this
  // document.
  Listbuf.clear();
  idbuf.clear();
  storedPaths_.clear();
  pathIndex_.clear();
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  if (!DecodeCatalogHeader(f.read(kHeaderSize), nullptr, nullptr)) {
    if (error) *error = QStringLiteral("its header is damaged");
    return false;
  }
  LineReader r(&f);
  r.seek(kHeaderSize);
  QByteArray path, desc, id;
  // A folder record is three lines: path, description and id. An empty path line ends the section;
  // the description is read only to get past it.
  while (r.readLine(path)) {
    if (path.isEmpty()) break;
    // A record cut short by the end of the file would shift every record
    // written behind it.
    if (!r.readLine(desc) || !r.readLine(id)) {
      if (error) *error = QStringLiteral("its folder section ends inside a folder record");
      return false;
    }
    const QString stored = DecodeLine(path);
    const QString lower = stored.toLower();
    if (!pathIndex_.contains(lower)) pathIndex_.insert(lower, Listbuf.size());  // the first record decides
    // Duplicates are appended too. With "Music\" and then "MUSIC\", the index keeps position 0,
    // while the second record's id can still be found by folderPathOfId.
    Listbuf.append(lower);
    idbuf.append(DecodeLine(id));
    storedPaths_.append(stored);
  }
  if (r.error()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

bool TreeAdder::TocPathExists(const QString& path) const { return pathIndex_.contains(path.toLower()); }

QString TreeAdder::TocPathId(const QString& path) const {
  const auto it = pathIndex_.constFind(path.toLower());
  return it == pathIndex_.cend() ? QString() : idbuf.at(*it);
}

QString TreeAdder::folderPathOfId(const QString& id) const {
  // Searches by id and returns the path in the document's own letter case, not the lowered form
  // used for lookups.
  const qsizetype i = idbuf.indexOf(id);
  return i < 0 ? QString() : storedPaths_.at(i);
}

void TreeAdder::KillTempFiles() {
  // Closed first, because Windows does not delete a file that is open in the ordinary way.
  if (temptoc_.isOpen()) temptoc_.close();
  QFile::remove(core_.file(kTempToc));
  QFile::remove(core_.file(kTempFil));
}

bool TreeAdder::MergeTocRecords(const QString& file) {
  // Closing flushes the buffered records to disk, where they are read back through a second file
  // object below.
  if (temptoc_.isOpen()) temptoc_.close();
  // A failed write during the walk counts as a failure here: with records missing from the scratch
  // file, the document is not rewritten at all.
  QString why = temptocError_;
  bool ok = why.isEmpty();

  QFile in(file);
  QFile toc(core_.file(kTempToc));
  CatalogRewriter out(core_, file, kTempFil);
  if (ok && !in.open(QIODevice::ReadOnly)) why = in.errorString(), ok = false;
  if (ok && !toc.open(QIODevice::ReadOnly)) why = toc.errorString(), ok = false;
  if (ok && !out.begin(&why)) ok = false;
  if (ok) {
    LineReader r(&in);
    r.seek(kHeaderSize);
    // The old folder records, unchanged and in their order.
    QByteArray a, b, c;
    // Stops at the empty line that ends the folder section, or at the end of the file.
    while (r.readLine(a) && !a.isEmpty()) {
      if (!r.readLine(b)) b.clear();
      if (!r.readLine(c)) c.clear();
      out.writeFolderLines(a, b, c);
    }
    // The new ones in the order they were made.
    LineReader t(&toc);
    QByteArray line;
    while (t.readLine(line)) out.writeEntryLine(line);
    core_.status(QStringLiteral("Tree-Adding in progress (writing new entries to zuv)..."));
    out.endFolders();
    // The old entries and those the run appended.
    if (r.error() || t.error()) {
      why = r.error() ? in.errorString() : toc.errorString();
      ok = false;
    } else {
      // Starts where the reader stopped, behind the line that ended the folder section. copyLines
      // seeks there itself, so it does not matter how far the file was read ahead.
      ok = copyLines(in, r.pos(), out, &why);
    }
  }
  // Both inputs are closed before commit, so this function no longer holds the document open at
  // that point.
  in.close();
  toc.close();
  if (ok) ok = out.commit(&why);
  else out.abandon();
  if (!ok) {
    core_.prompter().tell(
        QStringLiteral("Error"),
        QStringLiteral("The new folders could not be written into the ZUV-document (%1). The document was left as "
                       "it was: entries added by this run whose folder is new are not shown.")
            .arg(why),
        MsgIcon::Critical);
    return false;
  }
  // The rewrite computed the entry offset; what is left of UpdateEntriesOffset
  // is marking the document changed.
  core_.markActiveChanged();
  return true;
}

// --- the run -------------------------------------------------------------------

void TreeAdder::failRun(const QString& text) { core_.prompter().tell(kErrorDot, text, MsgIcon::Exclamation); }

void TreeAdder::writeNewFolder(const QString& path, const QString& description, int image, const QString& id) {
  TocEntry t;
  t.path = path;
  t.description = description;
  t.icon = image;
  t.id = id;
  const QByteArray bytes = t.toBytes();
  // The first error is kept and later writes are skipped. The walk goes on, and MergeTocRecords
  // reports the error at the end.
  if (temptocError_.isEmpty() && temptoc_.write(bytes) != bytes.size()) temptocError_ = temptoc_.errorString();
  // Later directories of the same name (the file system tells letter case
  // apart, folder paths do not) go into this folder rather than a second one.
  const QString lower = ReplaceControlChars(path).toLower();
  if (!pathIndex_.contains(lower)) pathIndex_.insert(lower, Listbuf.size());
  // The three lists grow together, here as in LoadTocCache; leaving one out would shift the ids of
  // all later folders.
  Listbuf.append(lower);
  idbuf.append(id);
  storedPaths_.append(path);
  ++newFolders_;
}

bool TreeAdder::AddTree(const QString& root) {
  ActiveWindow* doc = core_.activeChild();
  const QString cfn = doc ? doc->workingFile() : QString();
  if (!doc || doc->isSearchWindow() || cfn.isEmpty()) {
    failRun(QStringLiteral("Please open the ZUV-document to add to first."));
    return false;
  }
  QString why;
  if (!LoadTocCache(cfn, &why)) {
    failRun(QStringLiteral("The ZUV-document cannot be read (%1). Nothing was added.").arg(why));
    return false;
  }
  if (opt_.addAsSubData) {
    const QString id = doc->selectedFolderId();
    BasePath = id.isEmpty() ? QString() : folderPathOfId(id);
    // Covers both a missing selection and an id that the loaded records do not contain.
    if (BasePath.isEmpty()) {
      failRun(QStringLiteral("Please select the ZUV-folder to add to, or choose \"Add as root-folder\"."));
      return false;
    }
    if (!BasePath.endsWith(u'\\')) BasePath += u'\\';
  } else {
    BasePath.clear();
  }
  QStringList rootDirs, rootFiles;
  // The walk stays on the start directory's volume: other mounted volumes are
  // drives of their own, and /proc or /sys are no media.
  device_ = DeviceOf(root);
  // Device 0 must be refused, since ListDirectory takes 0 as "no limit" and would enter other
  // volumes. This listing tests that the directory can be read and counts its sub-directories for
  // the progress; AddDirectory lists it again with the pattern.
  if (device_ == 0 || !ListDirectory(root, FilePattern(), rootDirs, rootFiles, &why, device_)) {
    if (why.isEmpty()) why = QStringLiteral("not found");
    failRun(QStringLiteral("Error while accessing device.") + QStringLiteral("\n\n") + root + QStringLiteral(": ") +
            why);
    return false;
  }
  rootFiles.clear();

  core_.DuplicateMode.clear();
  NewFolderFlag = false;
  newFolders_ = 0;
  unreadable_.clear();
  core_.ProgressValue = 0;
  core_.status(QStringLiteral("Tree-Adding in progress (cashing used Folder IDs)..."));
  FindNextFolderId(core_, cfn);

  temptocError_.clear();
  // A scratch file left by an earlier run goes first, so its records cannot end up in this
  // document.
  QFile::remove(core_.file(kTempToc));
  temptoc_.setFileName(core_.file(kTempToc));
  if (!temptoc_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    core_.status(QString());
    failRun(QStringLiteral("The scratch file %1 cannot be created (%2). Nothing was added.")
                .arg(temptoc_.fileName(), temptoc_.errorString()));
    return false;
  }

  CurrentFolderId.clear();
  if (opt_.makeParental) {
    // With BasePath "Media\" and the name "Disc1" this gives "Media\Disc1\". A sub-directory
    // "Jazz" later becomes "Media\Disc1\Jazz\".
    QString path = BasePath + FolderNameOf(opt_.parentalName) + u'\\';
    if (!TocPathExists(path)) {
      NewFolderFlag = true;
      const QString desc = opt_.useOwnDescription ? opt_.ownDescription : root;
      core_.status(QStringLiteral("Tree-Adding in progress (creating parental-folder)..."));
      const QString id = NewFolderId(core_);
      if (!id.isEmpty()) writeNewFolder(path, desc, opt_.topLevelImage, id);
      CurrentFolderId = id;
    } else {
      NewFolderFlag = false;
      const qsizetype i = pathIndex_.value(path.toLower());
      CurrentFolderId = idbuf.at(i);
      // Sub-folders follow the letter case the catalog has for it.
      path = storedPaths_.at(i);
      if (!path.endsWith(u'\\')) path += u'\\';
    }
    BasePath = path;
  }
  // Without a parental folder the start directory's own files go into the selected folder. When
  // adding at the root the id stays empty, and AddDirectory passes over those files.
  if (CurrentFolderId.isEmpty() && opt_.addAsSubData) CurrentFolderId = TocPathId(BasePath);

  core_.status(QStringLiteral("Tree-Adding in progress (recursive directory-adding)..."));
  // One step for each sub-directory of the start directory and one spare: with three of them the
  // maximum is 4 and the walk counts up to 3.
  core_.ProgressMax = rootDirs.size() + 1;
  pattern_ = ApplyFilePattern(opt_.onlyPattern, opt_.pattern, core_.prompter());
  RootPath = withSlash(root);
  // The empty folder path tells AddDirectory that the start directory's folder has already been
  // chosen here.
  AddDirectory(root, QString());

  core_.ProgressValue = 0;
  core_.eStimaToR();
  temptoc_.close();
  core_.status(QStringLiteral("Tree-Adding in progress (toc-editing)..."));
  MergeTocRecords(cfn);
  core_.status(QString());
  if (!unreadable_.isEmpty()) {
    // At most ten are listed: of twelve, ten are shown and "..." stands for the rest, while the
    // first line gives the full number.
    const int shown = qMin<int>(unreadable_.size(), 10);
    QString text = QStringLiteral("%1 directories could not be read; their files were not added:\n").arg(unreadable_.size());
    text += unreadable_.mid(0, shown).join(u'\n');
    if (shown < unreadable_.size()) text += QStringLiteral("\n...");
    core_.prompter().tell(kErrorDot, text, MsgIcon::Exclamation);
  }
  if (refresh) refresh();
  return true;
}

void TreeAdder::AddDirectory(const QString& dir, const QString& folderPath) {
  QStringList subdirs, files;
  QString why;
  // A directory that cannot be read is noted for the message at the end of AddTree. The walk
  // carries on with whatever the listing returned.
  if (!ListDirectory(dir, pattern_, subdirs, files, &why, device_)) unreadable_.append(walkerPath(dir) + QStringLiteral(": ") + why);

  // Where the sub-directories' folders go: under this directory's folder, as
  // the catalog spells it when the folder was there before.
  QString childBase = folderPath.isEmpty() ? BasePath : folderPath;
  // Without realFolders no folder is looked up or made on the way down, and the files go into the
  // folder CurrentFolderId already names.
  if (opt_.realFolders && !folderPath.isEmpty()) {
    const auto found = pathIndex_.constFind(folderPath.toLower());
    if (found != pathIndex_.cend()) {
      NewFolderFlag = false;
      CurrentFolderId = idbuf.at(*found);
      childBase = storedPaths_.at(*found);
      if (!childBase.endsWith(u'\\')) childBase += u'\\';
    } else {
      NewFolderFlag = true;
      const QString id = NewFolderId(core_);
      const QString desc = opt_.useOwnDescription ? opt_.ownDescription : walkerPath(dir);
      // Without an id no record is written, and the empty CurrentFolderId makes the step below
      // pass over this directory's files.
      if (!id.isEmpty()) writeNewFolder(folderPath, desc, opt_.subLevelImage, id);
      CurrentFolderId = id;
    }
  }
  // The directory's own files must come before its sub-directories, because the recursion
  // overwrites CurrentFolderId and NewFolderFlag.
  if (!CurrentFolderId.isEmpty()) AddDirectoryFiles(dir, files, CurrentFolderId, NewFolderFlag);
  // Frees the names before going down, so a deep walk does not hold the file lists of all its
  // parent directories.
  files = QStringList();

  // Read once before the loop. The start directory finds 0 here; the loop raises the value before
  // it descends, so only the outermost level counts steps.
  const bool topLevel = core_.ProgressValue == 0;
  for (const QString& sub : subdirs) {
    if (topLevel) ++core_.ProgressValue;
    core_.eStimaToR();
    AddDirectory(childPath(dir, sub), childBase + FolderNameOf(sub) + u'\\');
    core_.eStimaToR();
  }
  NewFolderFlag = false;
}

void TreeAdder::AddDirectoryFiles(const QString& dir, const QStringList& files, const QString& folderId,
                                  bool newFolder) {
  // A folder just made by this run holds no earlier entries, so the scanner is asked to check only
  // in other folders.
  const bool check = !newFolder;
  const bool tags = opt_.autoDetag;
  core_.AbortAdding = false;
  for (const QString& name : files) {
    QString path = childPath(dir, name);
    scan_(core_, path, folderId, tags, check);
    // An abort skips the rest of this directory's files only. The flag is reset, and AddDirectory
    // goes on with the sub-directories.
    if (core_.AbortAdding) {
      core_.prompter().tell(kErrorDot, QStringLiteral("Skipped File-Adding Of Directory ") + walkerPath(dir) + u'!',
                            MsgIcon::Critical);
      core_.AbortAdding = false;
      return;
    }
  }
}

}  // namespace zuv
