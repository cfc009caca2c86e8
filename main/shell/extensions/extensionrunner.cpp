#include "extensionrunner.h"

#include "childwindow.h"
#include "documentview.h"
#include "documentwindow.h"
#include "foldertreemodel.h"
#include "foreground.h"
#include "mainwindow.h"
#include "plugrun.h"

#include "catalog/entriesoffset.h"
#include "extensions/context.h"
#include "extensions/declaration.h"
#include "extensions/extensionlists.h"
#include "program/core.h"
#include "program/descriptors.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

namespace zuv {

namespace {

// Where each menu location word puts its add-on items.
struct AddOnLocation {
  const char* word;
  const char* parent;
  const char* separator;
};
const AddOnLocation kLocations[] = {
    {"ENTRY", "foldermnuTOP", "entryaddsep"}, {"FOLDER", "pathmnuTOP", "folderaddsep"},
    {"SELECT", "foldermnu1", "folderaddsep"}, {"FILE", "mnuFile", "fileaddsep"},
    {"ZUV", "mnuView", "zuvaddsep"},          {"ADDONS", "addonmnuTOP", "addonaddsep"},
    {"HELP", "mnuHelp", "helpsep"},
};
constexpr int kAddOnIcon = 83;
// A program that does not start within this time has failed to start.
constexpr int kStartTimeout = 10000;

const AddOnLocation* LocationOf(const QString& word) {
  for (const AddOnLocation& l : kLocations)
    if (word == QLatin1String(l.word)) return &l;
  return nullptr;
}

// A program has ended abnormally when it crashed (or was killed) or ended
// with an exit status other than 0.
bool EndedAbnormally(const QProcess& p) { return p.exitStatus() == QProcess::CrashExit || p.exitCode() != 0; }

}  // namespace

ExtensionRunner::ExtensionRunner(MainWindow& main) : QObject(&main), main_(main), core_(main.core()) {
  setObjectName(QStringLiteral("extensionRunner"));
  QPointer<ExtensionRunner> self(this);
  main_.plugStartHook = [self](const QString& eventName) {
    if (self) self->PLUGSTART(eventName);
  };
  main_.addOnStartHook = [self](const QString& tag) {
    if (self) self->AddOnStart(tag);
  };
  main_.filterStartHook = [self](const QString& tag, const QString& reason) {
    return self ? self->FilterStart(tag, reason) : AddOnOutcome::NotStarted;
  };
}

ExtensionRunner::~ExtensionRunner() {
  // The frame's hooks check that this object still lives; they are not
  // reset here because the frame itself may be going (it owns this object).
  // Extensions still running belong to the user: they are let go, not
  // killed (destroying a QProcess would end its program).
  for (const QPointer<QProcess>& p : std::as_const(processes_)) {
    if (!p || p->state() == QProcess::NotRunning) continue;
    p->disconnect(this);
    // Whatever it still writes is dropped, not kept in memory.
    p->closeReadChannel(QProcess::StandardOutput);
    p->closeReadChannel(QProcess::StandardError);
    p->setParent(nullptr);
  }
}

int ExtensionRunner::runningCount() const {
  int n = 0;
  for (const QPointer<QProcess>& p : processes_)
    if (p && p->state() != QProcess::NotRunning) ++n;
  return n;
}

ChildWindow* ExtensionRunner::active() const { return main_.activeChildWindow(); }

void ExtensionRunner::status(const QString& text) { main_.status(text); }

void ExtensionRunner::repaintActive() {
  if (ChildWindow* w = active())
    if (QWidget* widget = w->widget()) widget->repaint();
}

// ---------------------------------------------------------------- menus

void ExtensionRunner::AddOnsShow() {
  const QList<AddOnRecord> records = ReadAddOnList(core_.file(QLatin1String(kAddListFile)));
  QSet<QString> withItems;
  for (qsizetype k = 0; k < records.size(); ++k) {
    const AddOnRecord& r = records.at(k);
    const AddOnLocation* location = LocationOf(r.location);
    if (!location) continue;
    const QString parentKey = QLatin1String(location->parent);
    QMenu* parent = main_.menu(parentKey);
    if (!parent) continue;
    if (!withItems.contains(parentKey)) {
      withItems.insert(parentKey);
      QAction* separator = parent->addSeparator();
      separator->setObjectName(QLatin1String(location->separator));
    }
    main_.addMenuItem(parentKey, QStringLiteral("entryaddons(%1)").arg(k), r.caption, kAddOnIcon,
                      MakeAddOnTag(r.mode, r.events, r.program));
  }
}

void ExtensionRunner::MenuMakerYo(const std::function<void(const QString&)>& splashStatus) {
  QMenu* menu = main_.menu(QStringLiteral("addselyo"));
  if (!menu) return;
  QAction* separator = nullptr;
  for (QAction* a : menu->actions())
    if (a->objectName() == QLatin1String("nurnsrich")) separator = a;
  QList<QAction*> made;
  int index = 0;
  for (const QString& name : ListDeclarationFiles(core_.pluginsFolder(), QStringLiteral("zua"))) {
    if (splashStatus) splashStatus(QStringLiteral("Scanning Add-On: ") + name);
    QByteArray bytes;
    if (!ReadDeclarationBytes(core_.pluginsFolder() + u'/' + name, &bytes)) continue;
    const ExtensionDeclaration d =
        ParseExtensionDeclaration(DeclarationLines(bytes), ExtensionKind::AddOn, Core::ExtensionInterfaceVersion);
    if (!d.accepted() || IsExtensionDisabled(core_, ExtensionKind::AddOn, name)) continue;
    const IniValue shortcut = core_.ReadIni(QStringLiteral("ADDONSHORTCUT") + name.toUpper(), QStringLiteral("NO"));
    if (shortcut.isNumber() || shortcut.toString() != QLatin1String("YES")) continue;
    // The next element of the control array noplan.
    auto* a = new QAction(d.caption, menu);
    a->setObjectName(QStringLiteral("noplan"));
    a->setProperty("index", ++index);
    a->setData(MakeAddOnTag(d.waitMode(), d.events, d.exe));
    a->setEnabled(d.menu == QLatin1String("FILE") || d.menu == QLatin1String("ZUV") ||
                  d.menu == QLatin1String("ROOT") || d.menu == QLatin1String("HELP"));
    menu->insertAction(separator, a);
    made << a;
  }
  for (QAction* a : std::as_const(made)) a->setVisible(true);
}

// ---------------------------------------------------------------- starting

void ExtensionRunner::later(std::function<void()> action) {
  if (!busy_) {
    action();
    return;
  }
  pending_.append(std::move(action));
}

void ExtensionRunner::runPending() {
  if (runningPending_) return;
  runningPending_ = true;
  while (!busy_ && !pending_.isEmpty()) pending_.takeFirst()();
  runningPending_ = false;
}

void ExtensionRunner::report(Kind kind, const QString& program, const QString& title, const QString& text,
                             const QString& detail) {
  // Plug-ins run on every event: one message for each fault is enough.
  if (kind == Kind::PlugIn) {
    const QString key = program.toUpper() + u'\n' + text;
    if (reported_.contains(key)) return;
    reported_.insert(key);
  }
  core_.prompter().tell(title, detail.isEmpty() ? text : text + u'\r' + detail, MsgIcon::Critical);
}

QString ExtensionRunner::lastOutput(QProcess* p) {
  const auto it = tails_.constFind(p);
  if (!p || it == tails_.cend()) return QString();
  it.value()->append(p->readAllStandardOutput());
  return it.value()->text();
}

QString ExtensionRunner::abnormalEndDetail(QProcess* p) {
  QStringList lines;
  if (p->exitStatus() == QProcess::NormalExit)
    lines << QStringLiteral("It ended with exit status %1.").arg(p->exitCode());
  const QString output = lastOutput(p);
  if (!output.isEmpty()) lines << QStringLiteral("Its last output:\r") + output;
  return lines.join(u'\r');
}

void ExtensionRunner::reportAbnormalEnd(Kind kind, const QString& program, QProcess* p) {
  if (p->state() == QProcess::NotRunning) {
    if (EndedAbnormally(*p))
      report(kind, program, QLatin1String(runmsg::kExtensionErrorTitle), runmsg::Crashed(program),
             abnormalEndDetail(p));
    return;
  }
  // It runs on after its wait: it is told when it ends (after a wait that
  // is going on then).
  connect(p, &QProcess::finished, this, [this, kind, program, p] {
    if (!EndedAbnormally(*p)) return;
    const QString detail = abnormalEndDetail(p);
    QPointer<ExtensionRunner> self(this);
    later([self, kind, program, detail] {
      if (self)
        self->report(kind, program, QLatin1String(runmsg::kExtensionErrorTitle), runmsg::Crashed(program), detail);
    });
  });
}

bool ExtensionRunner::releaseLock(Kind kind) {
  QString error;
  if (ReleaseExtensionLock(core_.pluginsFolder(), &error)) return true;
  status(QString());
  report(kind, QString(), QLatin1String(runmsg::kExtensionErrorTitle),
         runmsg::LockNotReleased(ExtensionLockPath(core_.pluginsFolder()), error));
  return false;
}

QProcess* ExtensionRunner::startProcess(const QString& program, QString* why) {
  const ExtensionCommand cmd = ResolveExtensionCommand(core_.pluginsFolder(), program);
  if (cmd.program.isEmpty()) {
    *why = program.trimmed().isEmpty() ? QStringLiteral("No program is declared.")
                                       : QStringLiteral("\"%1\" names no program.").arg(program.trimmed());
    return nullptr;
  }
  auto* p = new QProcess(this);
  p->setProgram(cmd.program);
  p->setArguments(cmd.arguments);
  // The extension works in its own folder, so "../current.zui" names the
  // context of an extension in PLUGINS.
  QString folder = QFileInfo(cmd.program).absolutePath();
  if (!QFileInfo(folder).isDir()) folder = core_.pluginsFolder();
  if (!QFileInfo(folder).isDir()) folder = core_.programFolder();
  p->setWorkingDirectory(folder);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ZUV_HOME"), core_.programFolder());
  p->setProcessEnvironment(env);
  // Its output is read and dropped as it comes, keeping only a tail for a
  // message: passed on, a chatty extension would fill the program's own
  // stdout and stderr (and whatever logs them) without bound.
  p->setProcessChannelMode(QProcess::MergedChannels);
  p->setStandardInputFile(QProcess::nullDevice());
  // Nothing zuv holds open (its quit signal's socket, catalog files, a
  // library's pipes, whatever zuv inherited) reaches the program: it gets
  // stdin, stdout and stderr. Done in the program's process just before its
  // exec.
  p->setChildProcessModifier(MarkDescriptorsCloseOnExec);
  auto tail = std::make_shared<OutputTail>();
  tails_.insert(p, tail);
  connect(p, &QProcess::readyReadStandardOutput, this, [p, tail] { tail->append(p->readAllStandardOutput()); });
  connect(p, &QObject::destroyed, this, [this, p] { tails_.remove(p); });
  p->start();
  if (!p->waitForStarted(kStartTimeout)) {
    *why = QStringLiteral("\"%1\" could not be started: %2").arg(cmd.program, p->errorString());
    if (p->state() != QProcess::NotRunning) {
      p->kill();
      p->waitForFinished(1000);
    }
    delete p;
    return nullptr;
  }
  processes_.append(p);
  // A finished extension's object goes once nobody waits for it any more.
  connect(p, &QProcess::finished, this, [this, p] {
    if (current_ == p) return;
    processes_.removeAll(QPointer<QProcess>(p));
    p->deleteLater();
  });
  return p;
}

ProcessState ExtensionRunner::processState() const {
  if (!current_ || current_->state() != QProcess::NotRunning) {
    return current_ ? ProcessState::Running : ProcessState::Finished;
  }
  return current_->exitStatus() == QProcess::CrashExit ? ProcessState::Crashed : ProcessState::Finished;
}

bool ExtensionRunner::PLUGHALT() {
  const bool lock = QFileInfo::exists(ExtensionLockPath(core_.pluginsFolder()));
  if (!currentWait_) {
    if (lock) LockSeen = true;
    return lock || !LockSeen;
  }
  if (!sinceFirstPoll_.isValid()) sinceFirstPoll_.start();
  if (endWithProcess_) {
    const ProcessState state = processState();
    if (state != ProcessState::Running) {
      lastEnd_ = state == ProcessState::Crashed ? WaitEnd::Crashed : WaitEnd::ProcessEnded;
      return false;
    }
  }
  lastEnd_ = currentWait_->poll(sinceFirstPoll_.elapsed(), lock, processState());
  LockSeen = currentWait_->lockSeen();
  return lastEnd_ == WaitEnd::Waiting;
}

void ExtensionRunner::wait(const WaitMode& mode, const QString& program, const QString& modalMode) {
  ExtensionWait w(mode, LockSeen);
  currentWait_ = &w;
  lastEnd_ = WaitEnd::Waiting;
  sinceFirstPoll_.invalidate();
  PlugRun window([this] { return PLUGHALT(); }, [this] { BringProcessToForeground(ExtensionTaskId); }, &main_);
  waitWindow_ = &window;
  if (waitShown) {
    QTimer::singleShot(0, &window, [this, &window] {
      if (waitShown) waitShown(window);
    });
  }
  const bool closedByUser = window.showing(program.toLower(), modalMode);
  waitWindow_ = nullptr;
  currentWait_ = nullptr;
  LockSeen = w.lockSeen();
  if (closedByUser) {
    lastEnd_ = WaitEnd::Closed;
  } else if (lastEnd_ == WaitEnd::Waiting) {
    lastEnd_ = WaitEnd::TimeElapsed;
  }
}

ExtensionRunner::Run ExtensionRunner::startAndWait(const QString& program, const QString& modeText, Kind kind) {
  Run run;
  LockSeen = false;
  status(runmsg::ExecutingStatus(program));
  const QString lockPath = ExtensionLockPath(core_.pluginsFolder());
  if (!releaseLock(kind)) {
    run.lockFailed = true;
    return run;
  }
  const WaitMode mode = ParseWaitMode(modeText);
  if (mode.kind == WaitMode::Kind::Fast) {
    LockSeen = true;
    QFile lock(lockPath);
    if (lock.open(QIODevice::WriteOnly)) lock.close();
  }
  QProcess* p = startProcess(program, &run.startError);
  if (!p) {
    if (mode.kind == WaitMode::Kind::Fast) QFile::remove(lockPath);
    return run;
  }
  run.started = true;
  run.process = p;
  current_ = p;
  ExtensionTaskId = p->processId();
  switch (mode.kind) {
    case WaitMode::Kind::Lock:
    case WaitMode::Kind::Fast:
      wait(mode, program, QStringLiteral("yes"));
      run.end = lastEnd_;
      break;
    case WaitMode::Kind::Timed:
      wait(mode, program, modeText.toLower());
      run.end = lastEnd_;
      break;
    case WaitMode::Kind::BadTimeout:
      run.badTimeout = true;
      status(QString());
      if (kind == Kind::AddOn) {
        core_.prompter().tell(QLatin1String(runmsg::kAddOnErrorTitle), runmsg::IllegalAddOnTimeout(),
                              MsgIcon::Critical);
      } else {
        core_.prompter().tell(QLatin1String(runmsg::kPlugInErrorTitle), runmsg::IllegalPlugInTimeout(),
                              MsgIcon::Critical);
      }
      break;
    case WaitMode::Kind::NoWait:
      status(QString());
      break;
  }
  current_ = nullptr;
  if (p->state() == QProcess::NotRunning) {
    processes_.removeAll(QPointer<QProcess>(p));
    p->deleteLater();
  }
  if (run.end == WaitEnd::TimedOut)
    core_.prompter().tell(QLatin1String(runmsg::kExtensionErrorTitle), runmsg::Timeout(), MsgIcon::Critical);
  // Whatever the wait mode: an abnormal end is told with the program's last
  // output, now or when it comes.
  reportAbnormalEnd(kind, program, p);
  return run;
}

void ExtensionRunner::AddOnStart(const QString& eXecUtive) {
  if (busy_) {
    pending_.append([this, eXecUtive] { AddOnStart(eXecUtive); });
    return;
  }
  if (!releaseLock(Kind::AddOn)) return;
  AddOnTagParts parts;
  if (!SplitAddOnTag(eXecUtive, &parts)) {
    status(QString());
    core_.prompter().tell(QLatin1String(runmsg::kHardErrorTitle), runmsg::HardError(), MsgIcon::Critical);
    return;
  }
  WriteExtensionContext(core_, QLatin1String(kUserCallReason));
  repaintActive();

  busy_ = true;
  const Run run = startAndWait(parts.program, parts.mode, Kind::AddOn);
  busy_ = false;
  if (!run.started) {
    status(QString());
    if (!run.lockFailed)
      core_.prompter().tell(QLatin1String(runmsg::kHardErrorTitle), runmsg::HardError() + u'\r' + run.startError,
                            MsgIcon::Critical);
  } else if (!run.badTimeout) {
    afterAddOn(run, parts.events, parts.program);
  }
  runPending();
}

AddOnOutcome ExtensionRunner::FilterStart(const QString& eXecUtive, const QString& reason) {
  if (busy_) return AddOnOutcome::Busy;
  if (!releaseLock(Kind::AddOn)) return AddOnOutcome::NotStarted;
  AddOnTagParts parts;
  if (!SplitAddOnTag(eXecUtive, &parts)) {
    status(QString());
    core_.prompter().tell(QLatin1String(runmsg::kHardErrorTitle), runmsg::HardError(), MsgIcon::Critical);
    return AddOnOutcome::NotStarted;
  }
  // The filter learns why it was started: "import" or "export".
  WriteExtensionContext(core_, reason);
  repaintActive();

  busy_ = true;
  endWithProcess_ = true;
  const Run run = startAndWait(parts.program, parts.mode, Kind::AddOn);
  endWithProcess_ = false;
  busy_ = false;
  status(QString());
  AddOnOutcome outcome = AddOnOutcome::Finished;
  if (!run.started) {
    if (!run.lockFailed)
      core_.prompter().tell(QLatin1String(runmsg::kHardErrorTitle), runmsg::HardError() + u'\r' + run.startError,
                            MsgIcon::Critical);
    outcome = AddOnOutcome::NotStarted;
  } else if (run.process && run.process->state() != QProcess::NotRunning) {
    outcome = AddOnOutcome::StillRunning;
  } else {
    if (run.end == WaitEnd::Crashed || (run.process && EndedAbnormally(*run.process)))
      outcome = AddOnOutcome::Crashed;
    // A filter that has ended holds no lock any more: one it left behind
    // would keep the next extension waiting.
    ReleaseExtensionLock(core_.pluginsFolder());
  }
  runPending();
  return outcome;
}

void ExtensionRunner::afterAddOn(const Run& run, const QString& events, const QString& program) {
  QProcess* p = run.process;
  if (p && p->state() != QProcess::NotRunning) {
    status(QString());
    if (PostRunCallTexts(events).isEmpty()) return;
    if (run.end == WaitEnd::TimedOut || run.end == WaitEnd::Closed) {
      // Refreshing now would show a catalog the add-on is still changing.
      core_.prompter().tell(QLatin1String(runmsg::kExtensionErrorTitle), runmsg::CallsSkipped(program),
                            MsgIcon::Exclamation);
      return;
    }
    // A timed or unwaited add-on: its calls follow when it has ended.
    QPointer<ExtensionRunner> self(this);
    connect(p, &QProcess::finished, this, [self, events, program] {
      if (self) self->later([self, events, program] {
        if (self) self->runCalls(events, program);
      });
    });
    return;
  }
  runCalls(events, program);
}

void ExtensionRunner::runCalls(const QString& events, const QString& program) {
  status(QStringLiteral("Initialising Add-On caused events..."));
  EventStart(events, program);
  status(QString());
}

void ExtensionRunner::PLUGSTART(const QString& eVENTnAME) {
  if (busy_) {
    // An event raised while an extension is waited for (a list refill, a
    // focus change) runs when the wait is over; the same event once.
    const QString key = eVENTnAME.toUpper();
    if (!pendingEvents_.contains(key)) {
      pendingEvents_.insert(key);
      pending_.append([this, eVENTnAME, key] {
        pendingEvents_.remove(key);
        PLUGSTART(eVENTnAME);
      });
    }
    return;
  }
  if (!releaseLock(Kind::PlugIn)) return;
  const QList<PlugInRecord> records = ReadPlugInList(core_.file(QLatin1String(kPlugListFile)));
  bool contextWritten = false;
  busy_ = true;
  for (const PlugInRecord& r : records) {
    if (r.program.isEmpty() || !EventListHas(r.events, eVENTnAME)) continue;
    if (!contextWritten) {
      // Events come with every list refill: the window is repainted only
      // when a plug-in is going to look at it.
      repaintActive();
      WriteExtensionContext(core_, eVENTnAME);
      contextWritten = true;
    }
    const Run run = startAndWait(r.program, r.mode, Kind::PlugIn);
    if (!run.started && !run.lockFailed)
      report(Kind::PlugIn, r.program, QLatin1String(runmsg::kHardErrorTitle), runmsg::HardError(), run.startError);
  }
  busy_ = false;
  if (contextWritten) repaintActive();
  status(QString());
  runPending();
}

// ---------------------------------------------------------------- calls after an add-on

void ExtensionRunner::EventStart(const QString& befehl, const QString& eXecUtive2) {
  for (const QString& text : PostRunCallTexts(befehl)) {
    const PostRunCall call = ClassifyPostRunCall(text);
    if (call == PostRunCall::Skip) continue;
    if (call == PostRunCall::Unknown) {
      core_.prompter().tell(QStringLiteral("Error"), runmsg::UnknownCall(eXecUtive2, NormalizedPostRunCall(text)),
                            MsgIcon::Critical);
      continue;
    }
    // Each call acts on the window active now; a window without the parts
    // a call needs (the search window, no window at all) skips it.
    ChildWindow* w = active();
    if (!w) continue;
    switch (call) {
      case PostRunCall::HardRefresh:
        if (auto* doc = dynamic_cast<DocumentWindow*>(w)) doc->view()->folderModel()->clear();
        w->refreshView();
        w->showEntries();
        break;
      case PostRunCall::Refresh:
        w->refreshView();
        w->showEntries();
        break;
      case PostRunCall::ListRefresh:
        w->showEntries();
        break;
      case PostRunCall::FolderRefresh:
        w->refreshView();
        break;
      case PostRunCall::TocReset:
        if (!w->isSearchWindow() && !w->workingFile().isEmpty()) UpdateEntriesOffset(core_, w->workingFile());
        break;
      case PostRunCall::Skip:
      case PostRunCall::Unknown:
        break;
    }
  }
}

}  // namespace zuv
