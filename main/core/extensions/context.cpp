/*
 * Passes the active window's state to an extension through two small files, and clears the
 * extension lock file. The two builders compose the bytes from a window; WriteExtensionContext
 * flushes the edits first, then calls both and stores the results. Values are placed by line
 * position, so a missing one becomes an empty line instead of being left out.
 */
#include "extensions/context.h"

#include "files/atomicfile.h"
#include "program/activewindow.h"
#include "program/core.h"
#include "text/paths.h"
#include "text/text.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace zuv {

namespace {

void AppendLine(QByteArray& out, QByteArrayView line) {
  out += line;
  out += "\r\n";
}

bool IsCatalogCaption(const QString& caption) {
  const PathParts parts = SplitNativePath(caption);
  return parts.HasExtension && parts.Extension.toLower() == QLatin1String("zuv");
}

}  // namespace

QByteArray CurrentContextBytes(const ActiveWindow* window, const QString& reason) {
  QByteArray out;
  AppendLine(out, EncodeLine(reason));
  // False for a null window too, so the window is used below only when there is one.
  const bool document = window && !window->isSearchWindow();
  AppendLine(out, document ? EncodeLine(window->workingFile()) : QByteArray());
  const QString caption = document ? window->caption() : QString();
  AppendLine(out, IsCatalogCaption(caption) ? EncodeLine(caption) : QByteArray());
  return out;
}

QByteArray SelectedContextBytes(const ActiveWindow* window) {
  QByteArray out;
  const bool search = window && window->isSearchWindow();
  AppendLine(out, window && !search ? EncodeLine(window->selectedFolderId()) : QByteArray());
  // Without a window the file is an empty ID line followed by "0".
  AppendLine(out, search || (window && window->subViewing()) ? QByteArrayView("1") : QByteArrayView("0"));
  if (window) {
    // The lines go out as the working file holds them, byte for byte.
    for (const QByteArray& line : window->selectedEntryLines()) AppendLine(out, line);
  }
  return out;
}

bool WriteExtensionContext(Core& core, const QString& reason) {
  // The extension reads the working file: the editor's pending edits go in
  // first.
  if (ActiveWindow* active = core.activeChild()) active->flushPendingEdits();
  const ActiveWindow* window = core.activeChild();
  // Both results are kept in variables, so the second file is attempted even when the first one
  // fails.
  const bool current =
      WriteFileAtomically(core.file(QLatin1String(kCurrentContextFile)), CurrentContextBytes(window, reason));
  // A new context starts a new round of duplicate questions.
  core.DuplicateMode.clear();
  const bool selected =
      WriteFileAtomically(core.file(QLatin1String(kSelectedContextFile)), SelectedContextBytes(window));
  return current && selected;
}

QString ExtensionLockPath(const QString& pluginsFolder) {
  return pluginsFolder + u'/' + QLatin1String(kExtensionLockFile);
}

bool ReleaseExtensionLock(const QString& pluginsFolder, QString* error, int attempts,
                          const std::function<void()>& pause) {
  const QString path = ExtensionLockPath(pluginsFolder);
  QString reason;
  // Makes at least one try, even for a count of zero or less. The default 20 tries pause at most
  // 19 times, about 190 ms.
  for (int attempt = 0; attempt < qMax(attempts, 1); ++attempt) {
    if (attempt > 0) {
      // Another program may hold it for a moment.
      if (pause) pause();
      else QThread::msleep(kLockRetryPauseMs);
    }
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone needs the second test to be noticed
    // and removed.
    if (!info.exists() && !info.isSymLink()) return true;
    QFile f(path);
    if (f.remove()) return true;
    reason = f.errorString();
    if (info.isDir()) reason = QStringLiteral("It is a folder.");
  }
  if (error) *error = reason;
  return false;
}

}  // namespace zuv
