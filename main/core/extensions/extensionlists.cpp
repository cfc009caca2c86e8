/*
 * Turns the declarations in the plug-ins folder into list files of fixed-size records, one value
 * per line, and reads such lists back. LoadPlugins and LoadAddOns share ReadDeclarations, which
 * passes over disabled files, parses the rest and hands accepted ones to a callback; the records
 * collect in memory and WriteList replaces the file at the end. Writers and readers share only the
 * line order, so a field added to a record has to be added at the same place in both and the step
 * of the reader changed with it.
 */
#include "extensions/extensionlists.h"

#include "files/wholefile.h"
#include "files/atomicfile.h"
#include "files/linesplitter.h"
#include "program/core.h"
#include "text/text.h"

#include <QFile>

namespace zuv {

namespace {

// An empty value still gets its line end, which keeps the later fields of the record in their
// places.
void AppendLine(QByteArray& out, const QString& line) {
  out += EncodeLine(line);
  out += "\r\n";
}

// A failed read and an empty file give the same empty result, so callers cannot tell them apart.
QStringList ListLines(const QString& path) {
  QByteArray bytes;
  if (!ReadWholeFile(path, bytes)) return {};
  QStringList lines;
  ForEachLine(bytes, 0, [&lines](QByteArrayView line, qsizetype) {
    lines.append(DecodeLine(line));
    return true;
  });
  return lines;
}

const QString kTitleError = QStringLiteral("Error");

// The loader of one kind: the parts where plug-ins and add-ons differ.
struct LoaderTexts {
  const char* pattern;
  const char* loading;
  const char* skipping;
  const char* listName;
};

const LoaderTexts kPlugInTexts{"zup", "Loading Plug-In: ", "Skipping Plug-In: ", "Plug-In list"};
const LoaderTexts kAddOnTexts{"zua", "Loading Add-On: ", "Skipping Add-On: ", "Add-On list"};

// Reads, judges and reports every declaration of one kind; accepted ones go
// to 'accept' in file-list order.
void ReadDeclarations(Core& core, ExtensionKind kind, const std::function<void(const QString&)>& splashStatus,
                      const std::function<void(const ExtensionDeclaration&)>& accept) {
  const LoaderTexts& t = kind == ExtensionKind::PlugIn ? kPlugInTexts : kAddOnTexts;
  // The callback may be empty, as it is by default, and calling an empty std::function throws.
  const auto show = [&splashStatus](const QString& text) {
    if (splashStatus) splashStatus(text);
  };
  // A refusal is told once per run: the lists are made again later (the
  // plug-in list when the extension manager closes), and the user has heard
  // of every declaration that was refused at start.
  const auto tell = [&core](const QString& title, const QString& text) {
    // Title and text together form the key, so a refusal with a different title or text counts as
    // a new one.
    if (core.firstReport(QStringLiteral("declaration refused\n%1\n%2").arg(title, text)))
      core.prompter().tell(title, text, MsgIcon::Critical);
  };
  const QStringList files = ListDeclarationFiles(core.pluginsFolder(), QString::fromLatin1(t.pattern));
  for (const QString& name : files) {
    show(QLatin1String(t.loading) + name);
    // Tested before the file is read, so a disabled declaration causes no refusal message whatever
    // it contains.
    if (IsExtensionDisabled(core, kind, name)) {
      show(QLatin1String(t.skipping) + name + QStringLiteral("(Disabled by User)"));
      continue;
    }
    QByteArray bytes;
    // The defaults, verdict Insufficient and tooNewRequires 0, decide the outcome when the read
    // below fails.
    ExtensionDeclaration d;
    // A file that cannot be read is refused like one that declares too
    // little; empty lines then stand for its content.
    if (ReadDeclarationBytes(core.pluginsFolder() + u'/' + name, &bytes)) {
      d = ParseExtensionDeclaration(DeclarationLines(bytes), kind, Core::ExtensionInterfaceVersion);
    }
    // A declaration written for a newer interface is refused for that alone:
    // one message, whatever else this program does not understand in it.
    if (d.versionTooNew()) {
      tell(QStringLiteral("Version Error!"), extmsg::VersionTooNew(name));
      continue;
    }
    switch (d.verdict) {
      case ExtensionDeclaration::Verdict::Accepted:
        accept(d);
        break;
      case ExtensionDeclaration::Verdict::IllegalCall:
        tell(kTitleError, extmsg::IllegalCall(kind, name));
        break;
      case ExtensionDeclaration::Verdict::TooManyEvents:
        tell(kTitleError, extmsg::TooManyEvents(kind, name));
        break;
      case ExtensionDeclaration::Verdict::Insufficient:
        tell(kTitleError, extmsg::Insufficient(kind, name));
        break;
    }
  }
}

bool WriteList(Core& core, const char* listName, const QString& path, const QByteArray& bytes) {
  QString error;
  if (WriteFileAtomically(path, bytes, &error)) return true;
  core.prompter().tell(kTitleError,
                       QStringLiteral("Unable to write the ") + QLatin1String(listName) + QStringLiteral(" \"") +
                           path + QStringLiteral("\"!\r") + error,
                       MsgIcon::Critical);
  return false;
}

}  // namespace

// The record {"A", "ZUVLOAD#", "yes"} becomes "A", "ZUVLOAD#" and "yes" on three lines.
QByteArray PlugInListBytes(const QList<PlugInRecord>& records) {
  QByteArray out;
  for (const PlugInRecord& r : records) {
    AppendLine(out, r.program);
    AppendLine(out, r.events);
    AppendLine(out, r.mode);
  }
  return out;
}

QByteArray AddOnListBytes(const QList<AddOnRecord>& records) {
  QByteArray out;
  for (const AddOnRecord& r : records) {
    AppendLine(out, r.location);
    AppendLine(out, r.program);
    AppendLine(out, r.caption);
    AppendLine(out, r.events);
    AppendLine(out, r.mode);
  }
  return out;
}

QList<PlugInRecord> ReadPlugInList(const QString& path) {
  const QStringList lines = ListLines(path);
  QList<PlugInRecord> out;
  // With 7 lines, i takes 0 and 3; at 6 the test 6 + 3 <= 7 fails and the seventh line is dropped.
  for (qsizetype i = 0; i + 3 <= lines.size(); i += 3) out.append({lines[i], lines[i + 1], lines[i + 2]});
  return out;
}

QList<AddOnRecord> ReadAddOnList(const QString& path) {
  const QStringList lines = ListLines(path);
  QList<AddOnRecord> out;
  for (qsizetype i = 0; i + 5 <= lines.size(); i += 5)
    out.append({lines[i], lines[i + 1], lines[i + 2], lines[i + 3], lines[i + 4]});
  return out;
}

// The file's extension stays in the key: "spell.zup" gives "PLUGINDISABLESPELL.ZUP". Names that
// differ only in case share one key.
QString DisableKey(ExtensionKind kind, const QString& fileName) {
  return (kind == ExtensionKind::PlugIn ? QStringLiteral("PLUGINDISABLE") : QStringLiteral("ADDONDISABLE")) +
         fileName.toUpper();
}

bool IsExtensionDisabled(const Core& core, ExtensionKind kind, const QString& fileName) {
  const IniValue v = core.ReadIni(DisableKey(kind, fileName), QStringLiteral("NO"));
  // The comparison is exact and a numeric value does not count, so the extension stays enabled for
  // anything but the text "YES".
  return !v.isNumber() && v.toString() == QLatin1String("YES");
}

bool LoadPlugins(Core& core, const std::function<void(const QString&)>& splashStatus) {
  QList<PlugInRecord> records;
  ReadDeclarations(core, ExtensionKind::PlugIn, splashStatus, [&records](const ExtensionDeclaration& d) {
    // waitMode() is used instead of modal, so a missing mode is stored as "yes" and not as an
    // empty line.
    records.append({d.exe, d.events, d.waitMode()});
  });
  // The list is written even when nothing was accepted, so records of an earlier run do not
  // linger.
  return WriteList(core, kPlugInTexts.listName, core.file(QLatin1String(kPlugListFile)), PlugInListBytes(records));
}

bool LoadAddOns(Core& core, const std::function<void(const QString&)>& splashStatus) {
  QList<AddOnRecord> records;
  ReadDeclarations(core, ExtensionKind::AddOn, splashStatus, [&records](const ExtensionDeclaration& d) {
    // Appending in file order fixes the record number that the menu item carries. Refused and
    // disabled files leave no gap: when the second of three is refused, the third becomes record
    // 1.
    records.append({d.menu, d.exe, d.caption, d.events, d.waitMode()});
  });
  return WriteList(core, kAddOnTexts.listName, core.file(QLatin1String(kAddListFile)), AddOnListBytes(records));
}

}  // namespace zuv
