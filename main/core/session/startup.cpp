#include "session/startup.h"

#include "program/core.h"
#include "files/wholefile.h"
#include "files/leftovercopies.h"
#include "files/linesplitter.h"
#include "settings/options.h"
#include "text/paths.h"
#include "files/pathcheck.h"
#include "program/prompter.h"
#include "session/recovery.h"
#include "text/text.h"
#include "program/version.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QFile>
#include <QFileInfo>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace zuv {

namespace {

QString CommandFilePath(const QString& folder) { return QDir(folder).filePath(QLatin1String(kCommandFileName)); }

// The command file lock is held for a few milliseconds by either side; a
// waiting side gives up after this long rather than hanging.
constexpr int kCommandLockWaitMs = 3000;

std::unique_ptr<QLockFile> CommandLock(const QString& folder) {
  auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QLatin1String(kCommandLockName)));
  // Only a dead holder makes the lock stale; never its age.
  lock->setStaleLockTime(0);
  return lock;
}

bool IsScratchName(const QString& name, const char* suffix) {
  return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

QStringList ScratchFiles(const QDir& dir, const char* suffix) {
  QStringList out;
  const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& n : names) {
    if (IsScratchName(n, suffix)) out << n;
  }
  return out;
}

}  // namespace

bool IsRootFolder(const QString& programFolder) {
  if (programFolder.isEmpty()) return false;
  if (programFolder.endsWith(u'\\')) return true;
  return QDir::cleanPath(programFolder) == QLatin1String("/") || programFolder.endsWith(u'/');
}

QString CommandLinePath(const QStringList& arguments) {
  QString path = arguments.join(u' ');
  if (!path.isEmpty() && path.front() == u'"') path.remove(0, 1);
  if (!path.isEmpty() && path.back() == u'"') path.chop(1);
  return path;
}

QString AbsoluteFromHere(const QString& path) {
  if (path.isEmpty()) return path;
  return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString CatalogPathProblem(const QString& path) {
  if (path.isEmpty()) return QStringLiteral("No file was named.");
  const PathKind kind = CheckPathKind(path);
  if (kind != PathKind::RegularFile)
    return QStringLiteral("\"%1\" %2.").arg(QDir::toNativeSeparators(path), DescribePathKind(path, kind));
  QFile f;
  QString error;
  // A folder opens for reading on this system but holds no catalog; a FIFO
  // would wait for a writer. Both are caught before anything is opened.
  if (!OpenRegularForReading(f, path, &error)) return error + QLatin1Char('.');
  return QString();
}


bool AppendToCommandFile(const QString& programFolder, const QString& path, QString* error) {
  auto lock = CommandLock(programFolder);
  if (!lock->tryLock(kCommandLockWaitMs)) {
    if (error) *error = QStringLiteral("the command file stayed locked");
    return false;
  }
  QFile f(CommandFilePath(programFolder));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
    if (error) *error = f.errorString();
    return false;
  }
  if (!path.isEmpty()) {
    const QByteArray line = EncodeLine(ReplaceControlChars(path)) + "\r\n";
    if (f.write(line) != line.size() || !f.flush()) {
      if (error) *error = f.errorString();
      return false;
    }
  }
  f.close();
  if (f.error() != QFileDevice::NoError) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

QString TakenCommandFileName(int n) { return QStringLiteral("zuvopen-%1.tmp").arg(n); }

bool IsTakenCommandFileName(const QString& name) {
  static const QRegularExpression taken(QStringLiteral("^zuvopen-[1-9][0-9]{0,3}\\.tmp$"));
  return taken.match(name).hasMatch();
}

void DropStaleCommandFile(const QString& programFolder) { QFile::remove(CommandFilePath(programFolder)); }

bool CommandFilePending(const QString& programFolder) {
  const QFileInfo fi(CommandFilePath(programFolder));
  return fi.isFile() && fi.size() > 0;
}

QStringList TakeCommandFile(const QString& programFolder, QString* error) {
  if (!CommandFilePending(programFolder)) return {};
  auto lock = CommandLock(programFolder);
  // A second start is appending right now: take the file at the next poll.
  if (!lock->tryLock(200)) {
    if (error) *error = QStringLiteral("the command file is locked");
    return {};
  }
  const QDir dir(programFolder);
  QString taken;
  for (int i = 1; i <= 1000; ++i) {
    const QString candidate = dir.filePath(TakenCommandFileName(i));
    if (!QFileInfo::exists(candidate)) {
      taken = candidate;
      break;
    }
  }
  if (taken.isEmpty() || !QFile::rename(CommandFilePath(programFolder), taken)) {
    if (error) *error = QStringLiteral("the command file could not be taken over");
    return {};
  }
  lock->unlock();

  QByteArray bytes;
  QString readError;
  const bool read = ReadWholeFile(taken, bytes, &readError);
  QFile::remove(taken);
  if (!read && error) *error = readError;
  QStringList lines;
  ForEachLine(bytes, 0, [&](QByteArrayView raw, qsizetype) {
    if (!raw.isEmpty()) lines << DecodeLine(raw);
    return true;
  });
  return lines;
}

InstanceLock::InstanceLock(const QString& programFolder, const QString& runtimeFolder)
    : lock_(std::make_unique<QLockFile>(QDir(programFolder).filePath(QLatin1String(kInstanceLockName)))) {
  // The first instance holds the lock for hours: only a dead holder makes it
  // stale, never its age.
  lock_->setStaleLockTime(0);
  if (!runtimeFolder.isEmpty()) {
    runtimePath_ = QDir(runtimeFolder).filePath(RuntimeLockName(programFolder));
    runtimeLock_ = std::make_unique<QLockFile>(runtimePath_);
    runtimeLock_->setStaleLockTime(0);
  }
}

InstanceLock::~InstanceLock() {
  if (inFolder_) lock_->unlock();
  if (inRuntime_) runtimeLock_->unlock();
}

QString InstanceLock::DefaultRuntimeFolder() {
  const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!xdg.isEmpty() && QFileInfo(xdg).isDir()) return xdg;
  // No session runtime folder: a private one of this user in the temporary
  // folder, used only when it really is ours.
  const QString own = QDir::temp().filePath(QStringLiteral("zuv-runtime-%1").arg(::getuid()));
  QDir().mkdir(own);
  struct stat st {};
  if (::lstat(QFile::encodeName(own).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return QString();
  ::chmod(QFile::encodeName(own).constData(), 0700);
  return own;
}

QString InstanceLock::RuntimeLockName(const QString& programFolder) {
  QString canonical = QFileInfo(programFolder).canonicalFilePath();
  if (canonical.isEmpty()) canonical = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
  const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256);
  return QStringLiteral("zuv-") + QString::fromLatin1(hash.toHex().left(24)) + QStringLiteral(".lck");
}

bool InstanceLock::tryAcquire() {
  if (held_) return true;
  heldByAnother_ = false;
  const bool inFolder = lock_->tryLock(0);
  if (!inFolder && lock_->error() == QLockFile::LockFailedError) {
    heldByAnother_ = true;
    return false;
  }
  bool inRuntime = false;
  if (runtimeLock_) {
    inRuntime = runtimeLock_->tryLock(0);
    if (!inRuntime && runtimeLock_->error() == QLockFile::LockFailedError) {
      // An instance on a read-only copy of this folder holds the guard.
      if (inFolder) lock_->unlock();
      heldByAnother_ = true;
      return false;
    }
  }
  inFolder_ = inFolder;
  inRuntime_ = inRuntime;
  held_ = inFolder || inRuntime;
  return held_;
}

StartupSettings ReadStartupSettings(const Core& core) {
  StartupSettings s;
  const QString folder = core.programFolder();
  s.firstStart = core.ReadIni(QLatin1String(keys::Firststart), defaults::Firststart).toString();
  s.lastSaveFolder = core.ReadIni(QLatin1String(keys::lastsavepath), folder).toString();
  s.lastLoadFolder = core.ReadIni(QLatin1String(keys::lastloadpath), folder).toString();
  s.lastAddFolder = core.ReadIni(QLatin1String(keys::lastaddpath), folder).toString();
  return s;
}

bool NewsBarStartsMinimized(const Core& core) {
  const IniValue v = core.ReadIni(QLatin1String(keys::NEWSCLIENTMINIMIZED), defaults::NEWSCLIENTMINIMIZED);
  return !v.isNumber() && v.toString() == QLatin1String("YES");
}

CleanupResult CleanupScratchFiles(const QString& programFolder, const std::function<void(int, int)>& progress,
                                  const QStringList& keep) {
  CleanupResult r;
  const QDir dir(programFolder);
  if (programFolder.isEmpty() || !dir.exists()) return r;
  QSet<QString> kept;
  for (const QString& k : keep) kept.insert(QFileInfo(k).fileName());
  const auto scratch = [&](const char* suffix) {
    QStringList names = ScratchFiles(dir, suffix);
    names.removeIf([&](const QString& n) { return kept.contains(n); });
    return names;
  };
  const QStringList zui = scratch(".zui");
  r.total = int(scratch(".tmp").size() + zui.size());
  int done = 0;
  if (progress) progress(done, r.total);
  auto remove = [&](const QString& name) {
    const QString path = dir.filePath(name);
    if (QFile::remove(path) || !QFileInfo::exists(path)) ++r.deleted;
    else r.failed << path;
    ++done;
    if (progress) progress(done, r.total);
  };
  for (const QString& n : zui) remove(n);
  // Listed again: the *.zui deletes may have been slow, and a file that came
  // meanwhile is scratch as well.
  for (const QString& n : scratch(".tmp")) remove(n);
  return r;
}

QString SettingsFileProblem(const Core& core) {
  const QString path = core.ini().path();
  const PathKind kind = CheckPathKind(path);
  if (kind == PathKind::RegularFile || kind == PathKind::Missing) return QString();
  return QStringLiteral("The settings file \"%1\" %2.\rZUV runs with its default settings and leaves that file "
                        "alone.")
      .arg(QDir::toNativeSeparators(path), DescribePathKind(path, kind));
}

QString CannotOpenCatalogText(const QString& problem) {
  return QStringLiteral("Unable to open the ZUV-Document:\r") + problem;
}

QString HardErrorText() {
  return QStringLiteral("ZUV cannot been started, if it is installed in the root-directory of a device!\r"
                        "Re-Install ZUV in a valid folder and try again!");
}

QString HandOverErrorText() {
  return QStringLiteral("Unable To Open Command-File To the Running ZUV-Application!\r"
                        "Try to Drag & Drop the file(s) directly into the ZUV Window!");
}

QString WelcomeText() {
  return QStringLiteral("Thank you for installing ZUV on your Computer!\r\r"
                        "Do you want to make ZUV your default application\r"
                        "for opening ZUV-Documents (strongly recommened!) ?");
}

StartupOutcome RunStartup(Core& core, const QStringList& arguments, StartupHost& host) {
  // CatalogFormatVersion and ExtensionInterfaceVersion are constants of Core.
  if (IsRootFolder(core.programFolder())) {
    core.prompter().tell(QStringLiteral("Hard-Error!"), HardErrorText(), MsgIcon::Critical);
    return StartupOutcome::Ended;
  }

  // Relative to the folder this start was made in, which need not be the
  // running instance's.
  const QString path = AbsoluteFromHere(CommandLinePath(arguments));
  QString pendingDocument;

  if (host.anotherInstanceRunning()) {
    if (path.isEmpty()) return StartupOutcome::Ended;
    if (!AppendToCommandFile(core.programFolder(), path)) {
      core.prompter().tell(QStringLiteral("ZUV-Error"), HandOverErrorText(), MsgIcon::Critical);
    }
    return StartupOutcome::Ended;
  }

  // Before anything of this run can make a working file of the same name.
  QStringList notes;
  const QString recovered = RecoveryMessage(core.programFolder(), RecoverWorkingFiles(core.programFolder()));
  if (!recovered.isEmpty()) notes << recovered;
  if (const QString settings = SettingsFileProblem(core); !settings.isEmpty()) notes << settings;

  if (!path.isEmpty()) {
    const QString problem = CatalogPathProblem(path);
    if (problem.isEmpty()) pendingDocument = path;
    else notes << CannotOpenCatalogText(problem);
  }

  notes << host.ensureConfigFolders();
  host.publishRegistryInfo();
  DropStaleCommandFile(core.programFolder());
  // Copies that a killed run left half-made (working files, saves, the
  // export part in PLUGINS) are ours alone: no other instance is running now.
  // So are the scratch files of the program folder (working files were
  // moved aside above); one that something still holds stays. In PLUGINS the
  // renamer's scratch files and an import that was never merged go too once
  // nothing holds them and they have been left alone for a while (Quillset
  // may be at work there).
  RemoveLeftoverCopies(core.programFolder());
  RemoveLeftoverCopies(core.pluginsFolder());
  for (const char* name : kProgramFolderScratchFiles)
    RemoveStaleScratchFile(core.file(QLatin1String(name)), /*minAgeMs=*/0);
  // A command file taken over by a run that was killed before it read it.
  for (const QString& name : QDir(core.programFolder()).entryList({QStringLiteral("zuvopen-*.tmp")}, QDir::Files))
    if (IsTakenCommandFileName(name)) RemoveStaleScratchFile(core.file(name), /*minAgeMs=*/0);
  for (const char* name : {"qsetzuv.tmp", "zuvini.tmp", "imported.tmp"})
    RemoveStaleScratchFile(core.pluginsFolder() + u'/' + QLatin1String(name));

  const StartupSettings settings = ReadStartupSettings(core);
  core.LoadOptions();

  host.showSplash();
  host.splashStatus(QStringLiteral("Loading ZUV..."));
  host.loadMainWindow(settings);
  host.splashStatus(QStringLiteral("Showing Main-Document..."));
  host.showMainWindow();

  // The rest runs once the window is up and answers input, step by step.
  struct Rest {
    Core& core;
    StartupHost& host;
    StartupSettings settings;
    QStringList notes;
    QString pendingDocument;
  };
  const auto rest = std::make_shared<Rest>(Rest{core, host, settings, notes, pendingDocument});
  host.whenWindowFree([rest] {
    StartupHost& host = rest->host;
    host.splashStatus(QStringLiteral("Loading Shared Documents..."));
    host.loadFileDialogHost();

    host.splashStatus(QStringLiteral("Loading Plug-Ins..."));
    host.loadPlugins();
    host.splashStatus(QStringLiteral("Loading Add-Ons..."));
    host.loadAddOns();

    host.splashStatus(QStringLiteral("Setting Up Menu-Scripts..."));
    host.buildAddOnMenus();

    host.whenWindowFree([rest] {
      Core& core = rest->core;
      StartupHost& host = rest->host;
      host.splashStatus(QStringLiteral("Loading Internet-Components..."));
      host.startNewsBar(NewsBarStartsMinimized(core), QString::number(ZUV_VERSION_MAJOR),
                        QString::number(ZUV_VERSION_MINOR), QString::number(zuv::VersionRevision()));

      host.splashStatus(QStringLiteral("ZUV-Init..."));
      host.mainStatus(QString());

      for (const QString& note : std::as_const(rest->notes)) {
        if (host.quitRequested()) break;
        core.prompter().tell(QStringLiteral("ZUV"), note, MsgIcon::Exclamation);
      }

      if (rest->settings.firstStart == QLatin1String("yes") && !host.quitRequested()) {
        if (core.prompter().askYesNo(QStringLiteral("Welcome!"), WelcomeText(), MsgIcon::None)) {
          host.registerFileTypes();
        }
      }

      host.splashStatus(QStringLiteral("Running Start-Up-Plugins..."));
      host.plugStart(QStringLiteral("ZUVSTART"));

      host.whenWindowFree([rest] {
        StartupHost& host = rest->host;
        if (rest->pendingDocument.isEmpty()) {
          host.startupFinished();
          if (!host.quitRequested()) host.showStartWindow();
          else host.finishSplash();
        } else {
          host.splashStatus(QStringLiteral("Loading external Document..."));
          host.openDocument(rest->pendingDocument);
          host.finishSplash();
          host.startupFinished();
        }
      });
    });
  });
  return StartupOutcome::Running;
}

}  // namespace zuv
