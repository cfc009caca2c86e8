#include "search/searchpreparation.h"

#include "catalog/catalog.h"
#include "catalog/entriesoffset.h"
#include "catalog/foldersection.h"
#include "catalog/catalogindex.h"
#include "files/linereader.h"
#include "files/atomicfile.h"
#include "files/atomicfilewriter.h"
#include "program/core.h"
#include "search/lineblocks.h"
#include "search/progressthrottle.h"
#include "catalog/cataloghead.h"
#include "search/searchengine.h"
#include "text/text.h"
#include "parallel/threadpool.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace zuv {

namespace {

struct StatusTexts {
  const char* tocs;
  const char* entries;
};
const StatusTexts kSearchTexts{"Preparing Search (Mode: Splitted ZUV - Creating TOCs)...",
                               "Preparing Search (Mode Splitted ZUV - Filtering Entries)..."};
const StatusTexts kExportTexts{"Preparing Export (Mode: Splitted ZUV - Creating TOCs)...",
                               "Preparing Export (Mode Splitted ZUV - Filtering Entries)..."};

// A file changed within the clock's resolution of being stamped could change
// again with the same stamp: such a copy is not remembered.
constexpr qint64 kClockResolutionNs = 20 * 1000 * 1000;
bool Racy(const FileStamp& s) {
  return QDateTime::currentMSecsSinceEpoch() * 1000000 - s.mtimeNs < kClockResolutionNs;
}

bool Unchanged(const QString& path, const FileStamp& recorded) {
  const auto now = FileStamp::of(path);
  return now && *now == recorded;
}

// The entry offset of a written copy whose folder section had no closing
// empty line, found as UpdateEntriesOffset finds it. The preparation never
// marks a document changed: it only reads the document.
bool RewriteEntriesOffset(const QString& file, QString* error) {
  FolderSection s;
  if (!ReadFolderSection(file, s, error)) return false;
  if (s.entriesOffset > kMaxEntriesOffset) return true;  // the copied header stays
  return WriteEntriesOffset(file, s.entriesOffset, error);
}

// The 8-character IDs of the folders whose path, with a closing "\" and
// lower-cased, begins with prefix: groups of path, text and ID from byte 6
// until a path line of blanks or the end.
QSet<FolderKey> SubTreeFolders(const QString& working, const QString& prefix, QString* error) {
  QSet<FolderKey> keys;
  QFile f(working);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return keys;
  }
  LineReader r(&f);
  if (f.size() <= kHeaderSize || !r.seek(kHeaderSize)) return keys;
  QByteArray path, text, id;
  while (r.readLine(path)) {
    QString p = DecodeLine(path);
    if (p.trimmed().isEmpty()) break;
    if (!r.readLine(text) || !r.readLine(id)) break;
    if (!p.endsWith(u'\\')) p += u'\\';
    if (!p.toLower().startsWith(prefix)) continue;
    if (const auto key = FolderKeyOf(Sub(id, 0, kFolderIdLength))) keys.insert(*key);
  }
  return keys;
}

// Writes searcht.tmp and searchf.tmp: the working file's header and whole
// folder section, then the entries of the selected folder's sub-tree and of
// the folder alone, in the working file's order.
bool WriteLimitedCopies(Core& core, const QString& working, const PreparationFolder& folder, const StatusTexts& texts,
                        const std::function<void(const QString&)>& plugStart, QString* error) {
  const QString treeFile = SearchSourcePath(core, SearchSource::SelectedTree);
  const QString folderFile = SearchSourcePath(core, SearchSource::SelectedFolder);
  core.status(QString::fromLatin1(texts.tocs));
  QByteArray head;
  if (!ReadCatalogHead(core, working, head, error)) return false;
  bool terminated = false;
  FolderSectionEnd(head, &terminated);
  if (terminated) SetHeadEntriesOffset(head);
  // Scratch copies: written whole and renamed into place, not flushed to disk.
  for (const QString& f : {treeFile, folderFile}) {
    AtomicFileWriter w(f, false);
    if (!w.open(error)) return false;
    w.write(head);
    if (!w.commit(error)) return false;
  }
  // Both copies hold their header and folder section only at this moment.
  if (plugStart) plugStart(QStringLiteral("ZUVREFRESHS"));
  core.status(QString::fromLatin1(texts.entries));

  if (folder.treeHasNodes && folder.selected) {
    QString prefix = folder.fullPath.toLower();
    if (!prefix.endsWith(u'\\')) prefix += u'\\';
    const QSet<FolderKey> tree = SubTreeFolders(working, prefix, error);
    const std::optional<FolderKey> own = FolderKeyOf(QByteArray(folder.folderId.toUtf8()));
    const qint64 offset = ReadEntriesOffset(core, working, error);
    if (offset < 0) return false;
    QFile in(working);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
      if (error) *error = in.errorString();
      return false;
    }
    AtomicFileWriter treeOut(treeFile, false), folderOut(folderFile, false);
    if (!treeOut.open(error) || !folderOut.open(error)) return false;
    treeOut.write(head);
    folderOut.write(head);
    QByteArray treeLines, folderLines;
    auto put = [](AtomicFileWriter& out, QByteArray& lines, QByteArrayView line) {
      lineblocks::AppendLine(lines, line);
      if (lines.size() >= (1 << 20)) {
        out.write(lines);
        lines.resize(0);
      }
    };
    const qint64 start = std::clamp<qint64>(offset - 1, 0, in.size());
    ProgressThrottle progress(core);
    progress.start(in.size() + 1);
    auto region = [&](const char* b, const char* e, qint64) {
      return lineblocks::ForEachLineIn(b, e, [&](QByteArrayView line) {
        if (line.size() < kFolderIdLength) return true;
        const FolderKey key = *FolderKeyOf(line.first(kFolderIdLength));
        if (tree.contains(key)) put(treeOut, treeLines, line);
        if (own && key == *own) put(folderOut, folderLines, line);
        return true;
      });
    };
    if (!lineblocks::ForEachLineBlock(in, start, region, [&](qint64 done) { progress.set(start + done); }, error))
      return false;
    treeOut.write(treeLines);
    folderOut.write(folderLines);
    if (!treeOut.commit(error) || !folderOut.commit(error)) return false;
  }
  if (!terminated && (!RewriteEntriesOffset(treeFile, error) || !RewriteEntriesOffset(folderFile, error)))
    return false;
  return true;
}

bool Failed(Core& core, const QString& what, const QString& why) {
  core.ProgressValue = 0;
  core.status(QString());
  core.prompter().tell(QStringLiteral("Error"), QStringLiteral("%1: %2").arg(what, why), MsgIcon::Critical);
  return false;
}

// Records the limited copies just written, unless the working file changed
// meanwhile or too recently to tell.
void RememberLimited(Core& core, const QString& working, const FileStamp& before, const PreparationFolder& folder) {
  SearchCopyState& state = core.part<SearchCopyState>();
  state.limited.reset();
  const auto after = FileStamp::of(working);
  const auto tree = FileStamp::of(SearchSourcePath(core, SearchSource::SelectedTree));
  const auto own = FileStamp::of(SearchSourcePath(core, SearchSource::SelectedFolder));
  if (!after || *after != before || Racy(before) || !tree || !own) return;
  state.limited = SearchCopyState::Limited{working, before, folder.fullPath, folder.folderId,
                                           folder.treeHasNodes, folder.selected, *tree, *own};
}

bool LimitedCopiesCurrent(Core& core, const QString& working, const FileStamp& now, const PreparationFolder& folder) {
  const auto& l = core.part<SearchCopyState>().limited;
  return l && l->workingFile == working && l->working == now && l->fullPath == folder.fullPath &&
         l->folderId == folder.folderId && l->treeHasNodes == folder.treeHasNodes &&
         l->selected == folder.selected && Unchanged(SearchSourcePath(core, SearchSource::SelectedTree), l->tree) &&
         Unchanged(SearchSourcePath(core, SearchSource::SelectedFolder), l->folder);
}

}  // namespace

bool PrepareSearchFiles(Core& core, const QString& workingFile, const PreparationFolder& folder,
                const std::function<void(const QString&)>& plugStart) {
  const QString what = QStringLiteral("Unable to prepare the search");
  core.status(QStringLiteral("Preparing Search (Mode: Full ZUV)..."));
  SearchCopyState& state = core.part<SearchCopyState>();
  QString why;
  const auto now = FileStamp::of(workingFile, &why);
  if (!now) return Failed(core, what, why);

  // The whole catalog is read where it is; a copy an earlier run made goes,
  // so that nothing reads it by mistake (let go of by a pool thread: taking
  // 200 MB out of the cache costs as much as writing them).
  state.wholeCatalog = workingFile;
  const QString full = SearchSourcePath(core, SearchSource::EntireCatalog);
  if (QFileInfo::exists(full)) {
    const QString old = full + QStringLiteral(".old");
    QFile::remove(old);
    if (QFile::rename(full, old)) ThreadPool::shared().detach([old] { QFile::remove(old); });
    else QFile::remove(full);
  }

  if (!core.SearchSplitMode) {
    // No copy of an earlier folder search survives.
    QFile::remove(SearchSourcePath(core, SearchSource::SelectedTree));
    QFile::remove(SearchSourcePath(core, SearchSource::SelectedFolder));
    state.limited.reset();
  } else if (LimitedCopiesCurrent(core, workingFile, *now, folder)) {
    if (plugStart) plugStart(QStringLiteral("ZUVREFRESHS"));
  } else {
    state.limited.reset();
    if (!WriteLimitedCopies(core, workingFile, folder, kSearchTexts, plugStart, &why)) return Failed(core, what, why);
    RememberLimited(core, workingFile, *now, folder);
  }
  core.ProgressValue = 0;
  core.status(QString());
  return true;
}

QString SearchSourceFile(Core& core, SearchSource source) {
  const QString& whole = core.part<SearchCopyState>().wholeCatalog;
  if (source == SearchSource::EntireCatalog && !whole.isEmpty()) return whole;
  return SearchSourcePath(core, source);
}

bool ExportInit(Core& core, const QString& workingFile, const PreparationFolder& folder,
                const std::function<void(const QString&)>& plugStart) {
  const QString what = QStringLiteral("Unable to prepare the export");
  core.status(QStringLiteral("Preparing Export..."));
  QString why;
  const auto now = FileStamp::of(workingFile, &why);
  if (!now) return Failed(core, what, why);
  core.part<SearchCopyState>().limited.reset();
  QFile::remove(SearchSourcePath(core, SearchSource::SelectedTree));
  QFile::remove(SearchSourcePath(core, SearchSource::SelectedFolder));
  if (!WriteLimitedCopies(core, workingFile, folder, kExportTexts, plugStart, &why)) return Failed(core, what, why);
  RememberLimited(core, workingFile, *now, folder);
  core.ProgressValue = 0;
  core.status(QString());
  return true;
}

bool CopyToExportFile(Core& core, const QString& from, QString* error) {
  QDir().mkpath(core.pluginsFolder());
  const QString target = QDir(core.pluginsFolder()).filePath(QStringLiteral("export.tmp"));
  QFile::remove(target);
  return CopyFileAtomically(from, target, error, false);
}

}  // namespace zuv
