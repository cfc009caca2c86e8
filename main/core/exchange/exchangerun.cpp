#include "exchange/exchangerun.h"

#include "files/atomicfile.h"
#include "catalog/merge.h"
#include "program/core.h"
#include "session/documenttable.h"
#include "program/filedialogmodes.h"
#include "text/paths.h"
#include "program/writeprotection.h"

#include <QFile>
#include <QFileInfo>

namespace zuv {

namespace {

const QString kErrorTitle = QStringLiteral("Error");
const QString kProgramTitle = QStringLiteral("ZUV");
const QString kVersionTitle = QStringLiteral("ZUV-File-Version-Error");

void Tell(Core& core, const QString& title, const QString& text, MsgIcon icon = MsgIcon::Critical) {
  core.prompter().tell(title, text, icon);
}

// Starts a filter of a declaration; false (the user was told) when it has
// not run to its end.
AddOnOutcome StartFilter(Core& core, const FilterRow& row, const FilterStarter& start, const QString& reason) {
  FilterProgram program;
  QString why;
  if (!ReadFilterProgram(core.pluginsFolder(), row.file, &program, &why)) {
    Tell(core, QLatin1String(kFilterInfoErrorTitle), why);
    return AddOnOutcome::NotStarted;
  }
  if (!start) return AddOnOutcome::NotStarted;
  const AddOnOutcome outcome = start(FilterAddOnTag(program), reason);
  if (outcome == AddOnOutcome::Busy)
    Tell(core, kProgramTitle,
         QStringLiteral("Another ZUV-Extension is still running. Start the filter again when it has finished."),
         MsgIcon::Exclamation);
  return outcome;
}

bool RemoveIfThere(Core& core, const QString& path) {
  if (!QFileInfo::exists(path) || QFile::remove(path)) return true;
  Tell(core, kErrorTitle, QStringLiteral("Unable to delete \"%1\" left by an earlier run.").arg(path));
  return false;
}

}  // namespace

QString ImportedCatalogPath(const Core& core) { return core.pluginsFolder() + u'/' + QLatin1String(kImportedFileName); }

ImportResult RunImport(Core& core, const FilterRow* row, bool asSubData, const ImportHooks& hooks) {
  if (!row) return ImportResult::Stay;
  const QString imported = ImportedCatalogPath(core);
  if (!RemoveIfThere(core, imported)) return ImportResult::Stay;
  const QString canceled = QLatin1String(FilterTexts(FilterKind::Import).canceledMessage);

  if (row->builtIn()) {
    const QString chosen = hooks.chooseFile ? hooks.chooseFile() : QString();
    core.status(QString());
    if (chosen.isEmpty()) return ImportResult::Stay;
    if (!HasCatalogExtension(chosen)) {
      Tell(core, kErrorTitle, docmsg::WrongExtension());
      return ImportResult::Stay;
    }
    // The same test as opening a catalog: a newer format is not read.
    switch (CheckCatalogVersion(chosen, Core::CatalogFormatVersion)) {
      case VersionCheck::TooNew:
        Tell(core, kVersionTitle, docmsg::VersionTooNew());
        return ImportResult::Stay;
      case VersionCheck::Unreadable:
        Tell(core, kErrorTitle,
             QStringLiteral("\"%1\" cannot be imported: it cannot be read or is not a ZUV-catalog.").arg(chosen));
        return ImportResult::Stay;
      case VersionCheck::Ok:
        break;
    }
    QString why;
    if (!CopyFileAtomically(chosen, imported, &why, /*durable=*/false)) {
      Tell(core, kErrorTitle, QStringLiteral("Unable to copy \"%1\" for the import: %2").arg(chosen, why));
      return ImportResult::Stay;
    }
  } else {
    const AddOnOutcome outcome = StartFilter(core, *row, hooks.startFilter, QStringLiteral("import"));
    if (outcome == AddOnOutcome::Busy) return ImportResult::Stay;
    // A result counts only from a filter that has ended normally: a crashed
    // one may have left half a file, a running one may still be writing.
    if (outcome != AddOnOutcome::Finished) {
      if (outcome == AddOnOutcome::Crashed) QFile::remove(imported);
      Tell(core, kProgramTitle, canceled, MsgIcon::Information);
      return ImportResult::Stay;
    }
    const QFileInfo result(imported);
    if (!result.isFile() || result.size() == 0) {
      QFile::remove(imported);
      Tell(core, kProgramTitle, canceled, MsgIcon::Information);
      return ImportResult::Stay;
    }
  }

  const QString cfn = hooks.workingFile ? hooks.workingFile() : QString();
  if (cfn.isEmpty()) {
    QFile::remove(imported);
    Tell(core, kErrorTitle, QStringLiteral("There is no document to import into."));
    return ImportResult::Stay;
  }
  if (hooks.flushEdits) hooks.flushEdits();
  core.status(QStringLiteral("IMPORT IN PROGRESS..."));
  QString target;
  if (asSubData && hooks.selectedFolderPath) {
    target = hooks.selectedFolderPath();
    if (!target.isEmpty()) target += u'\\';
  }
  // ImportCatalog checks the catalog (header, format version, folder
  // section), leaves the working file as it was when anything fails and
  // removes imported.tmp either way.
  const bool merged = ImportCatalog(core, cfn, imported, target);
  core.status(QString());
  if (!merged) return ImportResult::Stay;
  if (hooks.refresh) hooks.refresh();
  return ImportResult::Merged;
}

bool RunExport(Core& core, const FilterRow* row, TocMode mode, const ExportHooks& hooks, const QString& dateText) {
  QString why;
  if (!RestoreExportPart(core, &why)) {
    Tell(core, kErrorTitle, why);
    return false;
  }
  if (!row) return false;
  const QString part = ExportPartPath(core);
  if (!ApplyTocMode(core, part, mode, dateText, &why)) {
    Tell(core, kErrorTitle, why);
    return false;
  }

  if (!row->builtIn()) {
    // The filter reads export.tmp itself; what it makes of it is its own affair.
    StartFilter(core, *row, hooks.startFilter, QStringLiteral("export"));
    core.status(QString());
    return false;
  }

  for (;;) {
    core.status(QStringLiteral("Showing \"Export ZUV\" Dialogue..."));
    const QString chosen = hooks.chooseTarget ? hooks.chooseTarget(QLatin1String(kExportProposal)) : QString();
    core.status(QString());
    if (chosen.isEmpty()) return false;
    // The extension is added before anything is asked, so that the replace
    // question names the file that will really be written.
    const QString path = WithCatalogExtension(chosen);
    if (!HasCatalogExtension(path)) {
      Tell(core, kErrorTitle, docmsg::WrongExtension());
      return false;
    }
    if (QFileInfo::exists(path) && hooks.confirmReplace && !hooks.confirmReplace(path)) continue;
    if (EnsureWritable(path, core.prompter())) continue;
    if (!CopyFileAtomically(part, path, &why)) {
      Tell(core, kErrorTitle,
           QStringLiteral("Unable to write \"%1\": %2\rNothing was exported; an existing file was left as it was.")
               .arg(path, why));
      return false;
    }
    Tell(core, QStringLiteral("Export-Info"), QStringLiteral("Export Completed!"), MsgIcon::Information);
    return true;
  }
}

}  // namespace zuv
