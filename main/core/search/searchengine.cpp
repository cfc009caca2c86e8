#include "search/searchengine.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/entriesoffset.h"
#include "catalog/entrydisplay.h"
#include "catalog/filestamp.h"
#include "files/linereader.h"
#include "files/atomicfile.h"
#include "files/atomicfilewriter.h"
#include "parallel/threadpool.h"
#include "program/core.h"
#include "search/lineblocks.h"
#include "search/linematcher.h"
#include "search/progressthrottle.h"
#include "search/searchpreparation.h"
#include "text/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <vector>

namespace zuv {

namespace {

const QString kTitle = QStringLiteral("ZUV");
// The hits go behind an empty catalog's header and folder section, so the
// same bytes serve as the result rows' catalog.
const QByteArray kRowsHead = EncodeCatalogHeader(kHeaderSize + 3) + "\r\n";

// Makes sure a file exists, as the runs leave their files behind.
void Touch(const QString& path) {
  QFile f(path);
  if (!f.exists()) (void)f.open(QIODevice::WriteOnly | QIODevice::Append);
}

}  // namespace

namespace {
// True when every line of the bytes ends with CR LF, the last one included:
// then copying them line by line gives the same bytes.
bool AllLinesEndCrLf(QByteArrayView b) {
  if (b.isEmpty()) return true;
  if (b.size() < 2 || b[b.size() - 2] != '\r' || b.back() != '\n') return false;
  const char* p = b.data();
  const char* end = p + b.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
    if (!lf || lf == p || lf[-1] != '\r') return false;
    if (memchr(p, '\r', size_t(lf - 1 - p))) return false;  // a lone CR inside
    p = lf + 1;
  }
  return true;
}
}  // namespace

bool ReadCatalogHead(Core& core, const QString& catalog, QByteArray& head, QString* error) {
  const qint64 offset = ReadEntriesOffset(core, catalog, error);
  if (offset < 0) return false;
  QFile f(catalog);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  // Usually the section is taken as it stands, in one read.
  const qint64 end = std::clamp<qint64>(offset - 1, kHeaderSize, f.size());
  head = f.read(end);
  if (head.size() == end && AllLinesEndCrLf(QByteArrayView(head).sliced(kHeaderSize))) return true;
  head.truncate(kHeaderSize);
  LineReader r(&f);
  if (!r.seek(kHeaderSize)) return true;
  QByteArray line;
  while (r.pos() + 1 < offset && r.readLine(line)) {
    head += line;
    head += "\r\n";
  }
  if (r.error()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

qint64 FolderSectionEnd(QByteArrayView catalog, bool* ended) {
  if (ended) *ended = false;
  if (catalog.size() <= kHeaderSize) return kHeaderSize + 1;
  int part = 0;
  bool found = false;
  const qsizetype after = ForEachLine(catalog, kHeaderSize, [&](QByteArrayView line, qsizetype) {
    if (part == 0 && line.isEmpty()) {
      found = true;
      return false;
    }
    part = (part + 1) % 3;
    return true;
  });
  if (ended) *ended = found;
  return qint64(after) + 1;
}

bool SetHeadEntriesOffset(QByteArray& head, QByteArrayView entries) {
  if (head.size() < kHeaderSize) return false;
  bool ended = false;
  qint64 offset = FolderSectionEnd(head, &ended);
  // Without its empty line the section runs on into the entries.
  if (!ended && !entries.isEmpty()) offset = FolderSectionEnd(head + entries.toByteArray(), nullptr);
  if (offset > kMaxEntriesOffset) return false;
  const QByteArray h = EncodeCatalogHeader(offset);
  std::memcpy(head.data() + 1, h.constData() + 1, 4);
  return true;
}

QString SearchSourceName(SearchSource source) {
  switch (source) {
    case SearchSource::SelectedTree: return QStringLiteral("searcht.tmp");
    case SearchSource::SelectedFolder: return QStringLiteral("searchf.tmp");
    default: return QStringLiteral("searchr.tmp");
  }
}

QString SearchSourcePath(const Core& core, SearchSource source) { return core.file(SearchSourceName(source)); }

void SearchResult::clear() { *this = SearchResult(); }

// The rows' lines behind an empty catalog's header, where each starts, and
// the folder of each.
struct SearchRows {
  lineblocks::GrowingBuffer bytes;
  lineblocks::GrowingArray<qint64> starts;
  lineblocks::GrowingArray<quint32> folders;
};

quint32 SearchResult::count() const { return rows_ ? quint32(rows_->starts.size()) : 0; }

quint32 SearchResult::folderOf(quint32 row) const { return rows_->folders[row]; }

QByteArrayView SearchResult::line(quint32 row) const {
  const qint64 b = rows_->starts[row];
  const qint64 e = (row + 1 < count() ? rows_->starts[row + 1] : qint64(rows_->bytes.size())) - 2;
  return QByteArrayView(rows_->bytes.data() + b, e - b);
}

QByteArrayView SearchResult::body() const {
  return rows_ ? rows_->bytes.view().sliced(kRowsHead.size()) : QByteArrayView();
}

void SearchResult::reserve(qint64 lineBytes) {
  // The room first, the head after it: a large result takes the large block
  // kept from the one before whole, not a small piece of it.
  const bool fresh = !rows_;
  if (fresh) rows_ = std::make_shared<SearchRows>();
  rows_->bytes.reserve(size_t(kRowsHead.size() + lineBytes));
  if (fresh) rows_->bytes.append(kRowsHead.constData(), size_t(kRowsHead.size()));
}

std::shared_ptr<const void> SearchResult::attachReader() {
  if (!rows_) reserve(0);
  rows_->bytes.attachReader();
  std::shared_ptr<SearchRows> rows = rows_;
  return std::shared_ptr<const void>(rows.get(), [rows](const void*) { rows->bytes.detachReader(); });
}

void SearchResult::append(QByteArrayView line) {
  if (!rows_) reserve(0);
  const qint64 at = qint64(rows_->bytes.size());
  rows_->bytes.appendLine(line);  // first: should it fail, the row is not counted
  rows_->starts.push_back(at);
  totalSize_ += EntrySizeValue(line);
  // Rows of one folder come one after another: the folder is looked up
  // when its 8 bytes change.
  quint64 raw;
  std::memcpy(&raw, line.data(), sizeof raw);
  if (!haveLast_ || raw != lastKey_) {
    const FolderKey key = *FolderKeyOf(line.first(kFolderIdLength));
    auto it = folderIndex_.constFind(key);
    if (it == folderIndex_.constEnd()) {
      it = folderIndex_.insert(key, quint32(folderKeys_.size()));
      folderKeys_.push_back(key);
    }
    lastKey_ = raw;
    lastFolder_ = it.value();
    haveLast_ = true;
  }
  rows_->folders.push_back(lastFolder_);
}

void SearchResult::setFolderPaths(QStringList paths) {
  folderPaths_ = std::move(paths);
  resolved_ = true;
}

QString SearchResult::folderText(quint32 row) const {
  if (!resolved_ || row >= count()) return QString::fromLatin1(kNotResolved);
  return folderPaths_.at(qsizetype(rows_->folders[row]));
}

double SearchResult::size(quint32 row) const { return EntrySizeValue(line(row)); }

std::shared_ptr<const CatalogSnapshot> SearchResult::snapshot() const {
  if (snapshot_) return snapshot_;
  if (!rows_) {
    snapshot_ = CatalogSnapshot::fromBytes(kRowsHead);
    return snapshot_;
  }
  // The snapshot reads the rows' own bytes; it keeps them alive.
  struct Holder {
    std::shared_ptr<SearchRows> rows;
    std::shared_ptr<const CatalogSnapshot> snapshot;
  };
  auto holder = std::make_shared<Holder>();
  holder->rows = rows_;
  holder->snapshot = CatalogSnapshot::fromBytes(
      QByteArray::fromRawData(rows_->bytes.data(), qsizetype(rows_->bytes.size())));
  snapshot_ = std::shared_ptr<const CatalogSnapshot>(holder, holder->snapshot.get());
  return snapshot_;
}

namespace {

// Calls f(path, text, id) for the folder records from byte 6 on, up to a
// record whose first line is empty; returns whether that empty line came.
template <typename F>
bool ForEachFolderRecord(QByteArrayView data, F&& f) {
  QByteArrayView lines[3];
  int part = 0;
  bool ended = false;
  ForEachLine(data, kHeaderSize, [&](QByteArrayView line, qsizetype) {
    if (part == 0 && line.isEmpty()) {
      ended = true;
      return false;
    }
    lines[part] = line;
    if (++part == 3) {
      f(lines[0], lines[1], lines[2]);
      part = 0;
    }
    return true;
  });
  return ended;
}

}  // namespace

bool FolderPathMap::parse(const QByteArray& head) {
  paths_.clear();
  bytes_ = head;
  const bool ended = ForEachFolderRecord(bytes_, [this](QByteArrayView path, QByteArrayView, QByteArrayView id) {
    if (const auto key = FolderKeyOf(id); key && !paths_.contains(*key)) paths_.insert(*key, path);
  });
  if (!ended) paths_.clear();
  return ended;
}

bool FolderPathMap::load(const QString& catalog, QString* error) {
  paths_.clear();
  QFile f(catalog);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  // The header and the folder section, line by line, as the records are read.
  QByteArray bytes = f.read(kHeaderSize);
  LineReader r(&f);
  if (f.size() > kHeaderSize && r.seek(kHeaderSize)) {
    QByteArray line;
    int part = 0;
    while (r.readLine(line)) {
      bytes += line;
      bytes += "\r\n";
      if (part == 0 && line.isEmpty()) break;
      part = (part + 1) % 3;
    }
  }
  bytes_ = bytes;
  ForEachFolderRecord(bytes_, [this](QByteArrayView path, QByteArrayView, QByteArrayView id) {
    if (const auto key = FolderKeyOf(id); key && !paths_.contains(*key)) paths_.insert(*key, path);
  });
  return !r.error();
}

QString FolderPathMap::path(FolderKey key) const {
  const auto it = paths_.constFind(key);
  return it == paths_.constEnd() ? QString::fromLatin1(kUnknownFolder) : DecodeLine(it.value());
}

QString FolderPathMap::path(QByteArrayView folderId) const {
  const auto key = FolderKeyOf(folderId);
  return key ? path(*key) : QString::fromLatin1(kUnknownFolder);
}

QString resolva(const QString& catalog, const QString& fID) {
  FolderPathMap map;
  map.load(catalog);
  return map.path(QByteArrayView(fID.toUtf8()));
}

QString FoundLabelText(qint64 rows) {
  return QStringLiteral("Found: ") + QString::number(rows) +
         (rows == 1 ? QStringLiteral(" Entry") : QStringLiteral(" Entries"));
}

namespace searchmsg {
QString HitQuestion() {
  return QStringLiteral("The result includes over 2000 entries already.\nWould you like to stop the search?");
}
QString TooManyWords(int found) {
  return QStringLiteral("The search text splits into %1 words, but at most 25 words can be searched for at once.\n"
                        "Please shorten the search text.")
      .arg(found);
}
QString SourceUnreadable(const QString& file, const QString& why) {
  return QStringLiteral("The search cannot read \"%1\": %2").arg(file, why);
}
}  // namespace searchmsg

bool ScanEntryLines(QFile& in, qint64 entriesOffset, const LineMatcher& matcher, bool removing,
                    const std::function<bool(QByteArrayView)>& keep, const std::function<void(qint64)>& progress,
                    QString* error) {
  bool stopped = false;
  auto region = [&](const char* b, const char* e, qint64) {
    using namespace lineblocks;
    if (!removing && matcher.hasPrefilter()) {
      // Only lines that hold a candidate can be hits.
      const char* p = b;
      while (p < e && !stopped) {
        bool word = false;
        const char* c = matcher.nextCandidate(p, e, &word);
        if (c == e) break;
        const char* ls = LineStartOf(p, c);
        const char* le = FindLineEnd(c, e);
        const QByteArrayView line(ls, le - ls);
        if (line.size() >= kFolderIdLength && (word ? matcher.hitAt(line, c - ls) : matcher.matches(line)))
          stopped = !keep(line);
        p = PastLineEnd(le, e);
      }
      return !stopped;
    }
    ForEachLineIn(b, e, [&](QByteArrayView line) {
      if (line.size() < kFolderIdLength) return true;
      const char* end = line.data() + line.size();
      const bool hit = (!matcher.hasPrefilter() || matcher.nextCandidate(line.data(), end) != end) &&
                       matcher.matches(line);
      if (hit != removing) stopped = !keep(line);
      return !stopped;
    });
    return !stopped;
  };
  const qint64 start = std::clamp<qint64>(entriesOffset - 1, 0, in.size());
  return lineblocks::ForEachLineBlock(in, start, region, progress, error);
}

qint64 CountSearchHits(const QString& catalog, const SearchCriteria& criteria, QString* error) {
  QFile in(catalog);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    if (error) *error = in.errorString();
    return -1;
  }
  int version = 0;
  qint64 offset = 0;
  if (!DecodeCatalogHeader(in.read(kHeaderSize), &version, &offset)) {
    if (error) *error = QStringLiteral("the catalog header is damaged");
    return -1;
  }
  const SearchWords words = Wordsplitter(criteria.text, criteria.mode);
  const LineMatcher matcher(criteria.field, criteria.op, criteria.mode, criteria.caseSensitive, words.words);
  qint64 hits = 0;
  const bool ok = ScanEntryLines(
      in, offset, matcher, false,
      [&hits](QByteArrayView) {
        ++hits;
        return true;
      },
      {}, error);
  return ok ? hits : -1;
}

SearchEngine::SearchEngine(Core& core) : core_(core) {}

QString SearchEngine::resultFile() const { return core_.file(QStringLiteral("sresult.tmp")); }
QString SearchEngine::previousFile() const { return core_.file(QStringLiteral("sresult2.tmp")); }

bool SearchEngine::NewSearchResult(const SearchCriteria& criteria, SearchSource source, SearchResult& result) {
  const SearchWords words = Wordsplitter(criteria.text, criteria.mode);
  if (words.tooMany()) {
    core_.prompter().tell(kTitle, searchmsg::TooManyWords(words.found), MsgIcon::Exclamation);
    return false;
  }
  sfiletm_ = SearchSourceFile(core_, source);
  QByteArray head;
  // A working file read in place that was replaced while it was read (an
  // add-on's rewrite) is read again: the rows must come from one file.
  for (int attempt = 0;; ++attempt) {
    const auto before = FileStamp::of(sfiletm_);
    if (!SelFiltering(SelAction::Add, criteria, sfiletm_, sfiletm_, result, head)) return false;
    const auto after = FileStamp::of(sfiletm_);
    if (attempt == 2 || (before && after && *before == *after)) break;
  }
  resolveFolders(sfiletm_, head, result);
  return true;
}

bool SearchEngine::RemoveFromResult(const SearchCriteria& criteria, SearchSource source, SearchResult& result) {
  const SearchWords words = Wordsplitter(criteria.text, criteria.mode);
  if (words.tooMany()) {
    core_.prompter().tell(kTitle, searchmsg::TooManyWords(words.found), MsgIcon::Exclamation);
    return false;
  }
  sfiletm_ = SearchSourceFile(core_, source);
  // The previous result is the input; the new one replaces it.
  Touch(resultFile());
  QString why;
  if (!CopyFileAtomically(resultFile(), previousFile(), &why, false)) {
    core_.prompter().tell(QStringLiteral("Error"), searchmsg::SourceUnreadable(resultFile(), why), MsgIcon::Critical);
    return false;
  }
  QByteArray head;
  if (!SelFiltering(SelAction::Remove, criteria, sfiletm_, previousFile(), result, head)) return false;
  resolveFolders(sfiletm_, head, result);
  return true;
}

bool SearchEngine::SelFiltering(SelAction action, const SearchCriteria& criteria, const QString& source,
                                const QString& input, SearchResult& result, QByteArray& head) {
  const bool removing = action == SelAction::Remove;
  auto fail = [this](const QString& file, const QString& why) {
    core_.ProgressValue = 0;
    core_.status(QString());
    core_.prompter().tell(QStringLiteral("Error"), searchmsg::SourceUnreadable(file, why), MsgIcon::Critical);
    return false;
  };

  core_.status(QStringLiteral("Generating Search Results TOC..."));
  QString why;
  if (!ReadCatalogHead(core_, source, head, &why)) return fail(source, why);
  core_.status(QStringLiteral("Initiating Search..."));

  Touch(resultFile());
  Touch(previousFile());
  core_.status(QStringLiteral("Search In Progress..."));
  const SearchWords words = Wordsplitter(criteria.text, criteria.mode);
  const LineMatcher matcher(criteria.field, criteria.op, criteria.mode, criteria.caseSensitive, words.words);

  const qint64 inputOffset = ReadEntriesOffset(core_, input, &why);
  if (inputOffset < 0) return fail(input, why);
  QFile in(input);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return fail(input, in.errorString());
  // From here on the old rows are gone; a failure leaves no result at all,
  // so that the list and sresult.tmp still agree.
  if (beforeFiltering) beforeFiltering();
  auto failed = [&](const QString& file, const QString& reason) {
    ClearSearchResult(core_);
    return fail(file, reason);
  };

  // sresult.tmp is written while the search goes on, by a thread of its own,
  // when its header can be made before the entries are known (the source's
  // folder section ends with its empty line); else it is written at the end.
  // A scratch file: written whole and renamed into place, not flushed to disk.
  AtomicFileWriter out(resultFile(), false);
  if (!out.open(&why)) return failed(resultFile(), why);
  const qint64 start = std::clamp<qint64>(inputOffset - 1, 0, in.size());
  SearchResult rows;
  // Each kept line of at least 8 bytes and its line end grows by at most a
  // ninth when it is ended with CR LF.
  rows.reserve((in.size() - start) * 10 / 9 + 16);
  struct Pipe {
    std::mutex m;
    std::condition_variable cv;
    qint64 published = 0;
    bool done = false;
  } pipe;
  bool ended = false;
  FolderSectionEnd(head, &ended);
  // The writer reads the rows while more are appended: attached as their
  // reader, they cannot move under it.
  std::shared_ptr<const void> reading;
  TaskGroup writer;
  if (ended) {
    SetHeadEntriesOffset(head);
    out.write(head);
    reading = rows.attachReader();
    const char* base = rows.body().data();
    writer.run([&pipe, &out, base] {
      qint64 written = 0;
      for (;;) {
        std::unique_lock<std::mutex> lock(pipe.m);
        pipe.cv.wait(lock, [&] { return pipe.published > written || pipe.done; });
        const qint64 upto = pipe.published;
        const bool last = pipe.done;
        lock.unlock();
        if (upto > written) out.write(QByteArrayView(base + written, upto - written));
        written = upto;
        if (last) return;
      }
    });
  }
  qint64 published = 0;
  auto publish = [&](bool last) {
    if (!reading) return;
    {
      std::lock_guard<std::mutex> lock(pipe.m);
      pipe.published = qint64(rows.body().size());
      pipe.done = last;
    }
    pipe.cv.notify_one();
    published = qint64(rows.body().size());
    if (last) {
      writer.wait();
      reading.reset();
    }
  };
  // Should the search end by an exception, the writer is told to finish
  // before it is waited for.
  struct EndWriter {
    decltype(publish)& end;
    ~EndWriter() {
      try {
        end(true);
      } catch (...) {
        // The search has failed already.
      }
    }
  } endWriter{publish};

  qint64 kept = 0;
  bool asked = false;  // the question of many hits is asked once per search
  auto keep = [&](QByteArrayView line) {
    rows.append(line);
    ++kept;
    if (qint64(rows.body().size()) - published >= (1 << 20)) publish(false);
    if (removing || kept <= searchmsg::kHitQuestionLimit || asked) return true;
    asked = true;
    return !core_.prompter().askYesNo(kTitle, searchmsg::HitQuestion(), MsgIcon::None);
  };
  ProgressThrottle progress(core_);
  progress.start(in.size() - start);
  const bool scanned =
      ScanEntryLines(in, inputOffset, matcher, removing, keep, [&](qint64 done) { progress.set(done); }, &why);
  publish(true);
  if (!scanned) return failed(input, why);
  in.close();

  // The header and the folder section of the source, then the kept lines.
  if (!ended) {
    SetHeadEntriesOffset(head, rows.body());
    out.write(head);
    out.write(rows.body());
  }
  if (!out.commit(&why)) return failed(resultFile(), why);
  progress.finish();
  core_.status(QString());

  result = std::move(rows);
  return true;
}

void SearchEngine::resolveFolders(const QString& source, const QByteArray& sourceHead, SearchResult& result) {
  core_.status(QStringLiteral("Resolving Folder IDs..."));
  // One read of the source's folder section, one look-up per folder of the
  // result (not one read per row).
  FolderPathMap map;
  if (!map.parse(sourceHead)) map.load(source);
  QStringList paths;
  paths.reserve(qsizetype(result.folderKeys().size()));
  ProgressThrottle progress(core_);
  progress.start(qint64(result.folderKeys().size()));
  for (const FolderKey key : result.folderKeys()) {
    paths.append(map.path(key));
    progress.set(paths.size());
  }
  result.setFolderPaths(std::move(paths));
  progress.finish();
  core_.status(QString());
}

void ClearSearchResult(Core& core) { QFile::remove(core.file(QStringLiteral("sresult.tmp"))); }

bool PrepareResultExport(Core& core, QString* error) {
  const QString result = core.file(QStringLiteral("sresult.tmp"));
  Touch(result);
  if (QFileInfo(result).size() < kHeaderSize + 2) return false;
  QDir().mkpath(core.pluginsFolder());
  return CopyFileAtomically(result, QDir(core.pluginsFolder()).filePath(QStringLiteral("export.tmp")), error, false);
}

}  // namespace zuv
