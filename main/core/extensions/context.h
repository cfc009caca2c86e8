#pragma once
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace zuv {

class ActiveWindow;
class Core;

// The ExtensionContext, in the program folder, and the lock in PLUGINS.
inline constexpr const char* kCurrentContextFile = "current.zui";
inline constexpr const char* kSelectedContextFile = "selected.zui";
inline constexpr const char* kExtensionLockFile = "extlock.tmp";

// Call reasons besides the event names.
inline constexpr const char* kUserCallReason = "*USER-CALL*";
inline constexpr const char* kImportReason = "import";
inline constexpr const char* kExportReason = "export";

// The two files' contents for a window (null: no child window). current.zui:
// the reason, the working file and the caption when it names a .zuv file;
// selected.zui: the folder ID, the sub-view flag and the selected entry lines
// as they stand in the working file. The search window names no working file,
// caption or folder and always gives the sub-view flag "1". Lines end CR LF.
QByteArray CurrentContextBytes(const ActiveWindow* window, const QString& reason);
QByteArray SelectedContextBytes(const ActiveWindow* window);

// WriteExtensionContext: writes both files for the core's active child
// window and empties DuplicateMode. Each file is replaced completely (a
// reader never sees half of one). False when a file could not be written;
// nothing is shown.
bool WriteExtensionContext(Core& core, const QString& reason);

// ReleaseExtensionLock: makes sure PLUGINS/extlock.tmp does not exist. A
// delete that fails is tried again, a bounded number of times with a short
// pause between tries (kLockRetryPauseMs; 'pause', when given, is called
// instead); then false comes back with the reason.
inline constexpr int kLockReleaseAttempts = 20;
inline constexpr int kLockRetryPauseMs = 10;
bool ReleaseExtensionLock(const QString& pluginsFolder, QString* error = nullptr,
                          int attempts = kLockReleaseAttempts, const std::function<void()>& pause = {});
QString ExtensionLockPath(const QString& pluginsFolder);

}  // namespace zuv
