#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace zuv {

class Core;

// The registry stand-in: an INI-style text file, by default
// $XDG_CONFIG_HOME/Quarnel/registry.ini. One section per key, named by its
// full path ("[HKEY_CURRENT_USER\Software\Quarnel\ZUV\Information\ZUVPath]");
// "@" is the key's default value, other lines are "name=value". Key paths
// compare without regard to case, as registry keys do. Every write rewrites
// the whole file atomically, so extensions reading it never see half a file.
class KeyStore {
 public:
  explicit KeyStore(QString path);
  // $XDG_CONFIG_HOME (or ~/.config) + "/Quarnel/registry.ini".
  static QString defaultPath();

  const QString& path() const { return path_; }

  // RegWriteValue: creates the key (and every missing key above it) and sets
  // the value; an empty name means the default value.
  bool RegWriteValue(const QString& root, const QString& subKey, const QString& valueName,
                     const QString& value, QString* error = nullptr);
  // Several RegWriteValue at once, in their order: the file is read once and
  // written once, and not at all when it holds exactly these values already
  // (every start publishes the same few; writing them durably each time
  // would hold the start up for nothing).
  struct Value {
    QString root, subKey, valueName, value;
  };
  bool RegWriteValues(const QList<Value>& values, QString* error = nullptr);
  // Reads a value; false when the key or the value is missing.
  bool readValue(const QString& root, const QString& subKey, const QString& valueName,
                 QString* value) const;
  bool hasKey(const QString& root, const QString& subKey) const;

 private:
  QString path_;
};

// The XDG base folders (environment, else the usual defaults under $HOME).
QString XdgConfigHome();
QString XdgDataHome();

// "1.0.0": the program's version as published and shown.
QString ProgramVersionText();

// WriteRegistryInfo: where the program lies and which versions it speaks,
// under HKEY_CURRENT_USER\Software\Quarnel\ZUV\Information. Failures are
// ignored: start-up goes on without them.
void WriteRegistryInfo(KeyStore& store, const QString& programFolder);

// The MIME type of catalogs and the desktop file name that opens them.
inline constexpr const char* kCatalogMimeType = "application/x-zuv-catalog";
inline constexpr const char* kDesktopFileName = "zuv.desktop";

// One argument of a desktop file's Exec line, quoted and escaped so that any
// path (blanks, quotes, "$", "%", backslashes) reaches the program unchanged.
QString DesktopExecArgument(const QString& argument);

struct RegistrationResult {
  bool ok = true;
  QStringList problems;  // what could not be written or run
  QStringList notes;     // what was skipped (a database tool that is missing)
};

// The file-type registration without messages: the six class keys under
// HKEY_CLASSES_ROOT and HKEY_LOCAL_MACHINE\SOFTWARE\Classes in the key store,
// the freedesktop MIME type and desktop file under XdgDataHome(), ZUV as the
// default application for the type in XdgConfigHome()/mimeapps.list, and an
// update of the desktop databases when their tools are installed.
RegistrationResult WriteFileTypeRegistration(KeyStore& store, const QString& executable,
                                             bool runDatabaseTools = true);

// RegisterFileTypes: the status text, the registration, the idle status and
// a message that says what really happened.
RegistrationResult RegisterFileTypes(Core& core, KeyStore& store, const QString& executable,
                                     bool runDatabaseTools = true);

}  // namespace zuv
