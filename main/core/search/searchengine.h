#pragma once
#include "search/criteria.h"
#include "search/searchresult.h"
#include "search/selfiltering.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace zuv {

class Core;

// The source options: "Search in entire ZUV" (searchr.tmp), "Search in
// selected (sub-) tree" (searcht.tmp), "Search in selected folder" (searchf.tmp).
enum class SearchSource { EntireCatalog, SelectedTree, SelectedFolder };
QString SearchSourceName(SearchSource source);
QString SearchSourcePath(const Core& core, SearchSource source);

// The 2000-hit question and what the engine tells the user.
namespace searchmsg {
inline constexpr int kHitQuestionLimit = 2000;
QString HitQuestion();       // over 2000 hits: stop the search?
QString TooManyWords(int found);
QString SourceUnreadable(const QString& file, const QString& why);
}  // namespace searchmsg

// The search engine of the search window: criteria in, the result file
// sresult.tmp and the result rows out; its one question goes through the
// core's prompter, its status and progress through the core. It reads what
// the preparation chose (SearchSourceFile): the working file for the whole
// catalog, the prepared copies for a folder.
class SearchEngine {
 public:
  explicit SearchEngine(Core& core);

  // "New Search-Result": the hits of the source copy become the result.
  // False (nothing changed) when the run could not take place; the user was
  // told why.
  bool NewSearchResult(const SearchCriteria& criteria, SearchSource source, SearchResult& result);
  // "Remove from result": the result loses the entries that match; the
  // folder section comes from the chosen source copy.
  bool RemoveFromResult(const SearchCriteria& criteria, SearchSource source, SearchResult& result);

  // Called once a run has read its source's header and is about to read the
  // entries: the window removes the rows of the list then.
  std::function<void()> beforeFiltering;

  // sfiletm: the source file of the last run.
  const QString& sfiletm() const { return sfiletm_; }
  // Where the engine writes its files (the program folder).
  QString resultFile() const;   // sresult.tmp
  QString previousFile() const; // sresult2.tmp

 private:
  // SelFiltering: runs the criteria over the entry lines of 'input'; Add
  // keeps the hits (with the 2000-hit question), Remove keeps the lines that
  // are not hits. Writes sresult.tmp with the header and folder section of
  // 'source' and makes the result rows.
  bool SelFiltering(SelAction action, const SearchCriteria& criteria, const QString& source, const QString& input,
                    SearchResult& result, QByteArray& sourceHead);
  void resolveFolders(const QString& source, const QByteArray& sourceHead, SearchResult& result);

  Core& core_;
  QString sfiletm_;
};

}  // namespace zuv
