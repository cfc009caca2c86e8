/*
 * Reads the declaration files in the plug-ins folder and turns them into list rows, switches an
 * extension on or off in the settings, and decides what configuring it or asking about it leads
 * to. Nothing is kept between calls: the listing and ConfigInfo each read the declaration anew. No
 * window is opened and no program started here; ConfigInfo hands back an action that its caller
 * has to carry out.
 */
#include "extmanager.h"

#include "extensions/extensionlists.h"
#include "extensions/runrules.h"
#include "program/core.h"

#include <QFileInfo>

namespace zuv {

QList<ExtensionRow> ListExtensionRows(const Core& core, ExtensionKind kind,
                                      const std::function<void(const QString&)>& scanning) {
  const bool plugIn = kind == ExtensionKind::PlugIn;
  QList<ExtensionRow> rows;
  const QStringList files =
      ListDeclarationFiles(core.pluginsFolder(), plugIn ? QStringLiteral("zup") : QStringLiteral("zua"));
  for (const QString& file : files) {
    if (scanning) scanning((plugIn ? QStringLiteral("Scanning Plug-In: ") : QStringLiteral("Scanning Add-On: ")) + file);
    QByteArray bytes;
    if (!ReadDeclarationBytes(core.pluginsFolder() + u'/' + file, &bytes)) continue;
    const QStringList lines = DeclarationLines(bytes);
    const ExtensionDeclaration d = ParseExtensionDeclaration(lines, kind, Core::ExtensionInterfaceVersion);
    if (!d.accepted()) continue;
    const ExtensionInfo info = ReadExtensionInfo(lines);
    ExtensionRow row;
    // An add-on without a name falls back to its caption, while a plug-in keeps its name even when
    // that is empty.
    row.name = (!plugIn && d.name.isEmpty()) ? d.caption : d.name;
    row.fileName = file.toUpper();
    // Asked with the upper-cased name, so that ToggleExtension, when given row.fileName, looks up
    // the same spelling.
    row.enabled = !IsExtensionDisabled(core, kind, row.fileName);
    row.configurable = IsConfigurable(info);
    row.hasInformation = HasInformation(info);
    rows.append(row);
  }
  return rows;
}

bool ToggleExtension(const Core& core, ExtensionKind kind, const QString& fileName, bool* enabled,
                     QString* error) {
  const bool wasDisabled = IsExtensionDisabled(core, kind, fileName);
  const QString value = wasDisabled ? QStringLiteral("NO") : QStringLiteral("YES");
  if (!core.WriteIni(DisableKey(kind, fileName), value, error)) {
    // Nothing was changed, so the old state is reported: an extension that was disabled gives
    // false.
    if (enabled) *enabled = !wasDisabled;
    return false;
  }
  // The new enabled state equals the old disabled one: a disabled extension has just had "NO"
  // written and is now enabled.
  if (enabled) *enabled = wasDisabled;
  return true;
}

bool IsConfigurable(const ExtensionInfo& info) { return info.hasConfig && !info.configProgram.trimmed().isEmpty(); }

bool HasInformation(const ExtensionInfo& info) {
  // A declared but blank information program does not count; the four fields below then decide.
  if (info.hasInfo && !info.infoProgram.trimmed().isEmpty()) return true;
  for (const QString* field : {&info.name, &info.version, &info.copyright, &info.description})
    if (!field->trimmed().isEmpty()) return true;
  return false;
}

QString ExtensionInfoText(const ExtensionInfo& info, const QString& filename) {
  // Tests for null, not for empty: a field that is present but empty stays blank in the box.
  auto field = [](const QString& v) { return v.isNull() ? QStringLiteral("<UNKNOWN>") : v; };
  return QStringLiteral("NAME: ") + field(info.name) + QStringLiteral("\rDECLARATION-FILE: ") + filename +
         QStringLiteral("\rCOPYRIGHT: ") + field(info.copyright) + QStringLiteral("\rVERSION: ") +
         field(info.version) + QStringLiteral("\rDESCRIPTION: ") + field(info.description);
}

ConfigInfoAction ConfigInfo(const Core& core, const QString& filename, const QString& ConfigOrInfo) {
  // The kind starts as Nothing, so both early returns below tell the caller to do nothing.
  ConfigInfoAction action;
  // The list shows file names upper-cased; the file itself may be written
  // in any case.
  const QString path = ResolveCaseInsensitive(core.pluginsFolder(), filename);
  if (!QFileInfo(path).isFile()) return action;
  QByteArray bytes;
  if (!ReadDeclarationBytes(path, &bytes)) return action;
  const ExtensionInfo info = ReadExtensionInfo(DeclarationLines(bytes));
  if (ConfigOrInfo == QLatin1String("config")) {
    if (IsConfigurable(info)) {
      action.kind = ConfigInfoAction::Kind::StartProgram;
      action.addOnTag = MakeAddOnTag(QString(), QString(), info.configProgram);
    } else {
      action.kind = ConfigInfoAction::Kind::NotConfigurable;
      action.title = QStringLiteral("ZUV-Error");
      action.text = QStringLiteral("This Extension is not configurable!");
    }
  } else if (info.hasInfo && !info.infoProgram.trimmed().isEmpty()) {
    // A usable information program wins over the box, even when the text fields are filled in.
    action.kind = ConfigInfoAction::Kind::StartProgram;
    action.addOnTag = MakeAddOnTag(QString(), QString(), info.infoProgram);
  } else {
    // Also reached when HasInformation would be false; the missing fields are then marked in the
    // text.
    action.kind = ConfigInfoAction::Kind::InfoBox;
    action.title = QStringLiteral("ZUV-Extension-Info");
    action.text = ExtensionInfoText(info, filename);
  }
  return action;
}

}  // namespace zuv
