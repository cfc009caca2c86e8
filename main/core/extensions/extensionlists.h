#pragma once
#include "extensions/declaration.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace zuv {

class Core;

inline constexpr const char* kPlugListFile = "pluglist.tmp";
inline constexpr const char* kAddListFile = "addlist.tmp";

// One record of pluglist.tmp: three lines.
struct PlugInRecord {
  QString program;
  QString events;  // names each followed by "#"
  QString mode;
  bool operator==(const PlugInRecord& o) const {
    return program == o.program && events == o.events && mode == o.mode;
  }
};

// One record of addlist.tmp: five lines. Record n (from 0) is the add-on of
// the menu item "entryaddons(n)".
struct AddOnRecord {
  QString location;
  QString program;
  QString caption;
  QString events;
  QString mode;
  bool operator==(const AddOnRecord& o) const {
    return location == o.location && program == o.program && caption == o.caption && events == o.events &&
           mode == o.mode;
  }
};

// The list files' bytes: every line ended by CR LF, UTF-8.
QByteArray PlugInListBytes(const QList<PlugInRecord>& records);
QByteArray AddOnListBytes(const QList<AddOnRecord>& records);
// The records of a list; an incomplete last record is left out. A missing
// file is an empty list.
QList<PlugInRecord> ReadPlugInList(const QString& path);
QList<AddOnRecord> ReadAddOnList(const QString& path);

// The settings keys that switch a declaration off: "PLUGINDISABLE" or
// "ADDONDISABLE" followed by the upper-cased file name. Off exactly when the
// stored value is "YES".
QString DisableKey(ExtensionKind kind, const QString& fileName);
bool IsExtensionDisabled(const Core& core, ExtensionKind kind, const QString& fileName);

// LoadPlugins and LoadAddOns: read every declaration of the PLUGINS folder,
// show its progress through splashStatus, tell the user about refused ones
// (through the core's prompter) and replace pluglist.tmp / addlist.tmp with
// the accepted ones. False when the list file could not be written (that is
// reported as well; the old list then stays).
bool LoadPlugins(Core& core, const std::function<void(const QString&)>& splashStatus = {});
bool LoadAddOns(Core& core, const std::function<void(const QString&)>& splashStatus = {});

}  // namespace zuv
