#pragma once
#include "extensions/declaration.h"

#include <QList>
#include <QString>

#include <functional>

namespace zuv {

class Core;

// The extension manager's side of the declarations, without a window: the
// rows of its two lists, the enable/disable toggle and what "Configure..."
// and "Information..." do.

// One row: the declaration's name (upper case, as the list reads it; an
// add-on without a name shows its caption), its file name in upper case,
// whether it is enabled, and what "Configure..." and "Information..." have
// to act on (from the same read of the declaration).
struct ExtensionRow {
  QString name;
  QString fileName;
  bool enabled = true;
  bool configurable = false;  // it names a configuration program
  bool hasInformation = false;  // an information program, or a field for the box
  bool operator==(const ExtensionRow& o) const {
    return name == o.name && fileName == o.fileName && enabled == o.enabled && configurable == o.configurable &&
           hasInformation == o.hasInformation;
  }
};

// Whether the declaration names a configuration program.
bool IsConfigurable(const ExtensionInfo& info);
// Whether "Information..." has something to show: an information program, or
// one of the name, version, copyright and description.
bool HasInformation(const ExtensionInfo& info);

// PLUGini / Addini: every declaration of the PLUGINS folder that the loaders
// would accept, in the order of the folder's file list. Refused and
// unreadable declarations are left out without a message; disabled ones are
// listed as disabled. scanning gets "Scanning Plug-In: " (or "Scanning
// Add-On: ") and the file name before each file.
QList<ExtensionRow> ListExtensionRows(const Core& core, ExtensionKind kind,
                                      const std::function<void(const QString&)>& scanning = {});

// Disable/Enable: writes the disabling key of the declaration at once ("NO"
// when it reads "YES", else "YES"). Returns the new enabled state; on a
// failed write the state is unchanged and error says why.
bool ToggleExtension(const Core& core, ExtensionKind kind, const QString& fileName, bool* enabled,
                     QString* error = nullptr);

// ConfigInfo's decision for a declaration file (any case) and "config" or
// "info" (anything else counts as "info").
struct ConfigInfoAction {
  enum class Kind {
    Nothing,          // the file is gone
    StartProgram,     // the declared program, through AddOnStart
    NotConfigurable,  // "This Extension is not configurable!"
    InfoBox,          // the "ZUV-Extension-Info" box
  };
  Kind kind = Kind::Nothing;
  QString addOnTag;  // StartProgram: eight blanks, no events, "-", the program
  QString title;     // the message box's title
  QString text;      // the message box's text
};
ConfigInfoAction ConfigInfo(const Core& core, const QString& filename, const QString& ConfigOrInfo);

// The information box's five lines ("<UNKNOWN>" for what is not declared).
QString ExtensionInfoText(const ExtensionInfo& info, const QString& filename);

}  // namespace zuv
