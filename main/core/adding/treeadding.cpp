#include "adding/treeadding.h"

#include "adding/directorylister.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/catalogrewriter.h"
#include "catalog/entriesoffset.h"
#include "catalog/folderids.h"
#include "catalog/foldersection.h"
#include "files/linereader.h"
#include "files/linesplitter.h"
#include "program/core.h"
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
const QString kTempEnt = QStringLiteral("tempent.tmp");

// Bytes the scratch files may keep in memory before a directory ends.
constexpr qsizetype kFlushAt = 4 << 20;

// Folder lines never hold the field separator: such a line is an entry of a
// catalog whose folder section lacks its closing empty line.
bool isEntryLine(QByteArrayView line) { return line.contains(kFieldSeparator); }

QString withSlash(const QString& dir) { return dir.endsWith(u'/') ? dir : dir + u'/'; }

// The walker shows a directory without its trailing "/", except the root.
QString walkerPath(const QString& dir) {
  QString p = dir;
  while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  return p;
}

ScanPath childOf(const ScanPath& dir, const DirectoryName& name) {
  ScanPath p;
  p.native = dir.native.endsWith('/') ? dir.native : dir.native + '/';
  p.native += name.native;
  p.text = withSlash(dir.text) + name.text;
  return p;
}

// True when every line of the text ends in CR LF and no other CR is in it.
bool allCrLf(QByteArrayView text) {
  const char* p = text.data();
  const char* end = p + text.size();
  qsizetype lines = 0;
  while (const char* lf = static_cast<const char*>(memchr(p, '\n', size_t(end - p)))) {
    if (lf == text.data() || lf[-1] != '\r') return false;
    ++lines;
    p = lf + 1;
  }
  return lines > 0 && p == end && std::count(text.begin(), text.end(), '\r') == lines;
}

// Copies the rest of a file, from a byte offset on, line by line with CR LF
// after every line (CR LF, LF and CR all end a line), leaving out the lines
// listed in 'skip' (byte offset -> the line as it must still stand there).
// Catalogs mostly end their lines in CR LF already; such stretches without a
// line to leave out are passed on whole.
bool copyLines(QFile& in, qint64 from, CatalogRewriter& out, const QMap<qint64, QByteArray>& skip, QString* error) {
  if (!in.seek(from)) {
    *error = in.errorString();
    return false;
  }
  constexpr qsizetype kBlock = 4 << 20;
  auto nextSkip = skip.lowerBound(from);
  LineSplitter lines([&in](qint64, char* into, qint64 n) { return in.read(into, n); }, from, kBlock);
  LineRun run;
  while (lines.nextRun(run)) {
    const QByteArrayView whole = run.bytes();
    const bool skipHere = nextSkip != skip.cend() && nextSkip.key() < run.next;
    if (!skipHere && allCrLf(whole)) {
      // writeEntryLine adds the last CR LF itself.
      out.writeEntryLine(whole.chopped(2));
    } else {
      ForEachLine(whole, 0, [&](QByteArrayView line, qsizetype at) {
        const qint64 pos = run.at + at;
        while (nextSkip != skip.cend() && nextSkip.key() < pos) ++nextSkip;
        if (nextSkip != skip.cend() && nextSkip.key() == pos && line == nextSkip.value()) return true;
        out.writeEntryLine(line);
        return true;
      });
    }
  }
  if (lines.failed()) {
    *error = in.errorString();
    return false;
  }
  return true;
}

}  // namespace

bool CheckParentalName(QString& name, Prompter& prompter) {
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
  patternText = QStringLiteral("*.*");
  return FilePattern();
}

QString FolderNameOf(const QString& directoryName) {
  QString n = ReplaceControlChars(directoryName);
  n.replace(u'\\', u'_');
  return n;
}

bool CheckTreeAddOptions(const TreeAddOptions& o, Prompter& prompter) {
  if (o.addAsSubData || o.makeParental || o.realFolders) return true;
  prompter.tell(kErrorDot,
                QStringLiteral("With \"Add as root-folder\" the files need a folder of their own: choose \"Create a "
                               "new-parental-folder\" or \"Create real ZUV-folders for each directory scanned\". "
                               "Nothing was added."),
                MsgIcon::Exclamation);
  return false;
}

TreeAdder::TreeAdder(Core& core, TreeAddOptions options, FileScanner scanner)
    : core_(core),
      opt_(std::move(options)),
      scan_(std::move(scanner)),
      batch_(QString(), core.file(kTempEnt)),
      toc_(core.file(kTempToc)),
      run_(core, &batch_) {}


TreeAdder::~TreeAdder() = default;

// --- folder-section helpers --------------------------------------------------

bool TreeAdder::LoadTocCache(const QString& file, QString* error) {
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
  while (r.readLine(path)) {
    if (path.isEmpty() || isEntryLine(path)) break;
    // A record cut short would shift every record written behind it.
    if (!r.readLine(desc) || !r.readLine(id) || isEntryLine(desc) || isEntryLine(id)) {
      if (error) *error = QStringLiteral("its folder section ends inside a folder record");
      return false;
    }
    const QString stored = DecodeLine(path);
    const QString lower = stored.toLower();
    if (!pathIndex_.contains(lower)) pathIndex_.insert(lower, Listbuf.size());  // the first record decides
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
  const qsizetype i = idbuf.indexOf(id);
  return i < 0 ? QString() : storedPaths_.at(i);
}

void TreeAdder::KillTempFiles() {
  toc_.close();
  batch_.close();
  QFile::remove(core_.file(kTempToc));
  QFile::remove(core_.file(kTempFil));
  QFile::remove(core_.file(kTempEnt));
}

bool TreeAdder::MergeTocRecords(const QString& file) {
  QString why;
  bool ok = toc_.finish(&why);
  if (ok && batchInUse_) ok = batch_.finish(&why);
  static const QMap<qint64, QByteArray> kNothing;
  const QMap<qint64, QByteArray>& removals = batchInUse_ ? batch_.removals() : kNothing;

  QFile in(file);
  QFile toc(core_.file(kTempToc));
  QFile entries(batch_.scratchPath());
  CatalogRewriter out(core_, file, kTempFil);
  if (ok && !in.open(QIODevice::ReadOnly)) why = in.errorString(), ok = false;
  if (ok && !toc.open(QIODevice::ReadOnly)) why = toc.errorString(), ok = false;
  if (ok && batchInUse_ && !entries.open(QIODevice::ReadOnly)) why = entries.errorString(), ok = false;
  if (ok && !out.begin(&why)) ok = false;
  if (ok) {
    LineReader r(&in);
    r.seek(kHeaderSize);
    // The old folder records, unchanged and in their order, up to the
    // closing empty line, the first entry line or the end of the file.
    QByteArray a, b, c;
    qint64 entriesAt = -1;
    for (;;) {
      const qint64 at = r.pos();
      if (!r.readLine(a) || a.isEmpty()) break;
      if (isEntryLine(a)) {
        entriesAt = at;
        break;
      }
      if (!r.readLine(b)) b.clear();
      if (!r.readLine(c)) c.clear();
      out.writeFolderLines(a, b, c);
    }
    if (entriesAt < 0) entriesAt = r.pos();
    // The new ones in the order they were made.
    LineReader t(&toc);
    QByteArray line;
    while (t.readLine(line)) out.writeEntryLine(line);
    core_.status(QStringLiteral("Tree-Adding in progress (writing new entries to zuv)..."));
    out.endFolders();
    // The old entries (but those the duplicate check deleted), then the ones
    // this run made.
    if (r.error() || t.error()) {
      why = r.error() ? in.errorString() : toc.errorString();
      ok = false;
    } else {
      ok = copyLines(in, entriesAt, out, removals, &why);
      if (ok && batchInUse_) ok = copyLines(entries, 0, out, {}, &why);
    }
  }
  in.close();
  toc.close();
  entries.close();
  if (ok) ok = out.commit(&why);
  else out.abandon();
  if (!ok) {
    core_.prompter().tell(
        QStringLiteral("Error"),
        batchInUse_
            ? QStringLiteral("The new folders and entries could not be written into the ZUV-document (%1). The "
                             "document was left as it was: nothing of this run was added.")
                  .arg(why)
            : QStringLiteral("The new folders could not be written into the ZUV-document (%1). The document was left "
                             "as it was.")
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
  toc_.append(t.toBytes());
  // Later directories of the same name (the file system tells letter case
  // apart, folder paths do not) go into this folder rather than a second one.
  const QString lower = ReplaceControlChars(path).toLower();
  if (!pathIndex_.contains(lower)) pathIndex_.insert(lower, Listbuf.size());
  Listbuf.append(lower);
  idbuf.append(id);
  storedPaths_.append(path);
  ++newFolders_;
}

QString TreeAdder::newFolderId(const ScanPath& dir) {
  // Past the last ID no folder can be made: the walk stops here, once, and
  // the end of the run says what was left out.
  if (core_.NextFolderId > kMaxFolderId) {
    if (idLimitAt_.isEmpty()) idLimitAt_ = walkerPath(dir.text);
    run_.stop();
    return QString();
  }
  return NewFolderId(core_);
}

void TreeAdder::flushScratch() {
  QString why, path;
  if (!toc_.flush(&why)) path = toc_.path();
  else if (!batch_.flush(&why)) path = batch_.scratchPath();
  else return;
  run_.storeFailed(QStringLiteral("Adding cannot write its scratch file \"%1\": %2.\n\nStop adding? The document is "
                                  "then left as it was.\nNo: adding goes on and writes the file again later; this "
                                  "is not asked again.")
                       .arg(path, why),
                   why, false);
}

bool TreeAdder::AddTree(const QString& root) { return AddTree(ScanPath::fromText(root)); }

bool TreeAdder::AddTree(const ScanPath& root) {
  ActiveWindow* doc = core_.activeChild();
  const QString cfn = doc ? doc->workingFile() : QString();
  if (!doc || doc->isSearchWindow() || cfn.isEmpty()) {
    failRun(QStringLiteral("Please open the ZUV-document to add to first."));
    return false;
  }
  if (!CheckTreeAddOptions(opt_, core_.prompter())) return false;
  // The entry editor's pending edits go into the working file before it is
  // read and rewritten; when they cannot (the user has been told) nothing is
  // added.
  if (!doc->flushPendingEdits()) return false;
  QString why;
  if (!LoadTocCache(cfn, &why)) {
    failRun(QStringLiteral("The ZUV-document cannot be read (%1). Nothing was added.").arg(why));
    return false;
  }
  if (opt_.addAsSubData) {
    const QString id = doc->selectedFolderId();
    BasePath = id.isEmpty() ? QString() : folderPathOfId(id);
    if (BasePath.isEmpty()) {
      failRun(QStringLiteral("Please select the ZUV-folder to add to, or choose \"Add as root-folder\"."));
      return false;
    }
    if (!BasePath.endsWith(u'\\')) BasePath += u'\\';
  } else {
    BasePath.clear();
  }
  QList<DirectoryName> rootDirs, rootFiles;
  // The walk stays on the start directory's volume: other mounted volumes are
  // drives of their own, and /proc or /sys are no media.
  device_ = DeviceOfNative(root.native);
  if (device_ == 0 || !ListDirectory(root.native, FilePattern(), rootDirs, rootFiles, &why, device_)) {
    if (why.isEmpty()) why = QStringLiteral("not found");
    failRun(QStringLiteral("Error while accessing device.") + QStringLiteral("\n\n") + root.text +
            QStringLiteral(": ") + why);
    return false;
  }
  rootFiles.clear();

  core_.DuplicateMode.clear();
  NewFolderFlag = false;
  newFolders_ = 0;
  unreadable_.clear();
  idLimitAt_.clear();
  core_.ProgressValue = 0;
  core_.status(QStringLiteral("Tree-Adding in progress (cashing used Folder IDs)..."));
  FindNextFolderId(core_, cfn);

  run_.reset();
  batch_.setWorkingFile(cfn);
  batchInUse_ = true;
  if (!toc_.open(&why) || !batch_.open(&why)) {
    core_.status(QString());
    failRun(QStringLiteral("A scratch file in %1 cannot be created (%2). Nothing was added.")
                .arg(core_.programFolder(), why));
    KillTempFiles();
    return false;
  }

  CurrentFolderId.clear();
  if (opt_.makeParental) {
    QString path = BasePath + FolderNameOf(opt_.parentalName) + u'\\';
    if (!TocPathExists(path)) {
      NewFolderFlag = true;
      const QString desc = opt_.useOwnDescription ? opt_.ownDescription : root.text;
      core_.status(QStringLiteral("Tree-Adding in progress (creating parental-folder)..."));
      const QString id = newFolderId(root);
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
  if (CurrentFolderId.isEmpty() && opt_.addAsSubData) CurrentFolderId = TocPathId(BasePath);

  core_.status(QStringLiteral("Tree-Adding in progress (recursive directory-adding)..."));
  core_.ProgressMax = rootDirs.size() + 1;
  pattern_ = ApplyFilePattern(opt_.onlyPattern, opt_.pattern, core_.prompter());
  RootPath = withSlash(root.text);
  if (!run_.stopped()) AddDirectory(root, QString());

  core_.ProgressValue = 0;
  core_.reportProgress();
  // A stop chosen after a write failure: the run cannot finish, so nothing of
  // it goes in. Running out of folder IDs keeps what was walked before.
  const bool stoppedByUser = run_.stopped() && idLimitAt_.isEmpty();
  bool merged = false;
  if (!stoppedByUser) {
    core_.status(QStringLiteral("Tree-Adding in progress (toc-editing)..."));
    // Nothing new (every file kept as a duplicate, say): the file stays as it is.
    const bool nothing = newFolders_ == 0 && batch_.lineCount() == 0 && batch_.removals().isEmpty();
    merged = nothing || MergeTocRecords(cfn);
  }
  toc_.close();
  batch_.close();
  core_.status(QString());
  if (!idLimitAt_.isEmpty()) {
    core_.prompter().tell(QStringLiteral("ZUV"),
                          QStringLiteral("Warning! FolderID is over the 99999999 limit!!!!\n\nNo more folders can be "
                                         "made: adding stopped at %1. It and the directories after it were not "
                                         "added.")
                              .arg(idLimitAt_),
                          MsgIcon::Critical);
  }
  if (merged && !unreadable_.isEmpty()) {
    const int shown = qMin<int>(unreadable_.size(), 10);
    QString text =
        QStringLiteral("%1 directories could not be read; their files were not added:\n").arg(unreadable_.size());
    text += unreadable_.mid(0, shown).join(u'\n');
    if (shown < unreadable_.size()) text += QStringLiteral("\n...");
    core_.prompter().tell(kErrorDot, text, MsgIcon::Exclamation);
  }
  const QString skipped = run_.skippedReport();
  if (merged && !skipped.isEmpty()) core_.prompter().tell(kErrorDot, skipped, MsgIcon::Exclamation);
  if (refresh) refresh();
  return true;
}

void TreeAdder::AddDirectory(const ScanPath& dir, const QString& folderPath) {
  QList<DirectoryName> subdirs, files;
  QString why;
  if (!ListDirectory(dir.native, pattern_, subdirs, files, &why, device_))
    unreadable_.append(walkerPath(dir.text) + QStringLiteral(": ") + why);

  // Where the sub-directories' folders go: under this directory's folder, as
  // the catalog spells it when the folder was there before.
  QString childBase = folderPath.isEmpty() ? BasePath : folderPath;
  if (opt_.realFolders && !folderPath.isEmpty()) {
    const auto found = pathIndex_.constFind(folderPath.toLower());
    if (found != pathIndex_.cend()) {
      NewFolderFlag = false;
      CurrentFolderId = idbuf.at(*found);
      childBase = storedPaths_.at(*found);
      if (!childBase.endsWith(u'\\')) childBase += u'\\';
    } else {
      NewFolderFlag = true;
      const QString id = newFolderId(dir);
      if (id.isEmpty()) return;
      const QString desc = opt_.useOwnDescription ? opt_.ownDescription : walkerPath(dir.text);
      writeNewFolder(folderPath, desc, opt_.subLevelImage, id);
      CurrentFolderId = id;
    }
  }
  if (!CurrentFolderId.isEmpty()) AddDirectoryFiles(dir, files, CurrentFolderId, NewFolderFlag);
  files = QList<DirectoryName>();
  // One write per directory for its folder record and its entries.
  flushScratch();
  if (run_.stopped()) return;

  const bool topLevel = core_.ProgressValue == 0;
  for (const DirectoryName& sub : subdirs) {
    if (topLevel) ++core_.ProgressValue;
    core_.reportProgress();
    AddDirectory(childOf(dir, sub), childBase + FolderNameOf(sub.text) + u'\\');
    if (run_.stopped()) return;
    core_.reportProgress();
  }
  NewFolderFlag = false;
}

void TreeAdder::AddDirectoryFiles(const ScanPath& dir, const QList<DirectoryName>& files, const QString& folderId,
                                  bool newFolder) {
  const bool check = !newFolder;
  const bool tags = opt_.autoDetag;
  core_.AbortAdding = false;
  for (const DirectoryName& name : files) {
    scan_(core_, childOf(dir, name), folderId, tags, check, run_);
    if (run_.stopped()) return;
    if (core_.AbortAdding) {
      core_.prompter().tell(kErrorDot, QStringLiteral("Skipped File-Adding Of Directory ") + walkerPath(dir.text) + u'!',
                            MsgIcon::Critical);
      core_.AbortAdding = false;
      return;
    }
    // A directory of very many files is written in pieces.
    if (batch_.pending() > kFlushAt) {
      flushScratch();
      if (run_.stopped()) return;
    }
  }
}

}  // namespace zuv
