/*
 * Keeps prompter_ non-null: whenever no prompter is given, the core's own silent one stands in, so
 * prompter() can dereference it without a check.
 */
#include "program/core.h"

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

}  // namespace zuv
