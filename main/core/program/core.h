#pragma once
#include "program/activewindow.h"
#include "settings/options.h"
#include "program/prompter.h"
#include "settings/settings.h"

#include <QDir>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace zuv {

// The program-wide state of the catalog core: the program folder, the settings
// file, the option values, the way to ask the user, the active child window,
// and the values that the core's routines hand to each other. The program
// keeps one; tests make their own on a temporary folder.
class Core {
 public:
  explicit Core(const QString& programFolder, Prompter* prompter = nullptr);
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  const QString& programFolder() const { return programFolder_; }
  // A file in the program folder.
  QString file(const QString& name) const { return QDir(programFolder_).filePath(name); }
  QString pluginsFolder() const { return file(QStringLiteral("PLUGINS")); }
  QString configFolder() const { return file(QStringLiteral("CONFIG")); }

  const IniFile& ini() const { return ini_; }
  IniValue ReadIni(const QString& key, const IniValue& def) const { return ini_.ReadIni(key, def); }
  bool WriteIni(const QString& key, const IniValue& value, QString* error = nullptr) const {
    return ini_.WriteIni(key, value, error);
  }
  void LoadOptions() { options = zuv::LoadOptions(ini_); }

  Prompter& prompter() const { return *prompter_; }
  void setPrompter(Prompter* p);

  // The main window's active child window, or null.
  ActiveWindow* activeChild() const { return activeChild_ ? activeChild_() : nullptr; }
  void setActiveChildSource(std::function<ActiveWindow*()> source) { activeChild_ = std::move(source); }
  // Marks the active child window changed (the search window has no changes).
  void markActiveChanged() const;

  // True the first time a key is given in this run: a fault that every
  // document open would run into again (a damaged layout) is told once.
  bool firstReport(const QString& key) const {
    if (reported_.contains(key)) return false;
    reported_.insert(key);
    return true;
  }

  // State that a folder above this one keeps for the whole run (the entry
  // index cache, the entry appender, what the search preparation knows of
  // its copies): made on first use, dropped with the core, so the core
  // needs to know nothing of its type.
  template <class T>
  T& part() {
    std::lock_guard<std::mutex> lock(partsMutex_);
    std::shared_ptr<void>& slot = parts_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

  // The main window's status line and progress report; they do nothing until
  // the main window connects them.
  void status(const QString& text) const {
    if (statusHook) statusHook(text);
  }
  void reportProgress() const {
    if (progressHook) progressHook();
  }
  std::function<void(const QString&)> statusHook;
  std::function<void()> progressHook;
  qint64 ProgressValue = 0;
  qint64 ProgressMax = 0;

  // Program-wide values.
  Options options;
  static constexpr int CatalogFormatVersion = 1;
  static constexpr int ExtensionInterfaceVersion = 110;
  qint64 EntriesOffset = 0;
  qint64 NextFolderId = 0;
  QString DuplicateMode;   // "", "keepold", "keepall", "delold", "delall"
  bool AbortAdding = false;
  // The next search preparation also writes the sub-tree and folder copies.
  bool SearchSplitMode = false;
  // The value picker's answer: the picked values, each in double quotes.
  QString PickedValue;
  // The program is closing on a signal: nobody is there to answer a question.
  // A changed document then keeps its working file (listed here, spared by
  // the exit cleanup) for the next start to recover, instead of asking.
  bool KeepChangedWork = false;
  QStringList KeptWorkingFiles;

 private:
  QString programFolder_;
  IniFile ini_;
  Prompter* prompter_;
  std::unique_ptr<SilentPrompter> silent_;
  std::function<ActiveWindow*()> activeChild_;
  mutable QSet<QString> reported_;
  std::mutex partsMutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> parts_;
};

}  // namespace zuv
