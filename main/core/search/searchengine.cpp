#include "search/searchengine.h"

#include "catalog/cataloghead.h"
#include "catalog/entriesoffset.h"
#include "catalog/filestamp.h"
#include "files/atomicfile.h"
#include "files/wholefile.h"
#include "files/atomicfilewriter.h"
#include "parallel/threadpool.h"
#include "program/core.h"
#include "search/entryscan.h"
#include "search/folderpathmap.h"
#include "search/linematcher.h"
#include "search/progressthrottle.h"
#include "search/resultexport.h"
#include "search/searchpreparation.h"

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace zuv {

namespace {

const QString kTitle = QStringLiteral("ZUV");

}  // namespace

QString SearchSourceName(SearchSource source) {
  switch (source) {
    case SearchSource::SelectedTree: return QStringLiteral("searcht.tmp");
    case SearchSource::SelectedFolder: return QStringLiteral("searchf.tmp");
    default: return QStringLiteral("searchr.tmp");
  }
}

QString SearchSourcePath(const Core& core, SearchSource source) { return core.file(SearchSourceName(source)); }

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
  MakeSureFileExists(resultFile());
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

  MakeSureFileExists(resultFile());
  MakeSureFileExists(previousFile());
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

}  // namespace zuv
