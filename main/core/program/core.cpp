#include "program/core.h"

#include "catalog/entryappender.h"
#include "catalog/entryindex.h"
#include "search/searchpreparation.h"

namespace zuv {

Core::Core(const QString& programFolder, Prompter* prompter)
    : programFolder_(programFolder),
      ini_(IniFile::forProgramFolder(programFolder)),
      prompter_(prompter),
      silent_(std::make_unique<SilentPrompter>()) {
  if (!prompter_) prompter_ = silent_.get();
}

Core::~Core() = default;

void Core::setPrompter(Prompter* p) { prompter_ = p ? p : silent_.get(); }

void Core::markActiveChanged() const {
  if (ActiveWindow* w = activeChild(); w && !w->isSearchWindow()) w->setChanged(true);
}

EntryAppender& Core::entryAppender() {
  if (!appender_) appender_ = std::make_unique<EntryAppender>();
  return *appender_;
}

SearchCopyState& Core::searchCopies() {
  if (!searchCopies_) searchCopies_ = std::make_unique<SearchCopyState>();
  return *searchCopies_;
}

EntryIndexCache& Core::entryIndexes() {
  if (!indexes_) indexes_ = std::make_unique<EntryIndexCache>();
  return *indexes_;
}

}  // namespace zuv
