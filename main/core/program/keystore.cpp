/*
 * Keeps a registry-like tree of keys and values in one INI text file, and registers the catalog
 * file type both there and with the Linux desktop. Nothing is cached: each KeyStore call parses
 * the whole file anew, and a write changes the parsed sections, formats them and replaces the file
 * in one step. RegisterFileTypes shows the outcome to the user, while WriteFileTypeRegistration
 * does the work: first the store, then the MIME, icon, desktop and default-application files, and
 * last the database tools that read them. Its steps collect their problems and go on instead of
 * stopping at the first.
 */
#include "program/keystore.h"

#include "program/core.h"
#include "files/wholefile.h"
#include "files/atomicfile.h"
#include "files/linesplitter.h"
#include "text/text.h"
#include "program/version.h"
#include "program/programicon.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <vector>

namespace zuv {

namespace {

// One key of the store. The name is its full path from the root, so nesting exists only in the
// names; the vectors keep the order of the file.
struct Section {
  QString name;
  std::vector<std::pair<QString, QString>> values;
};

// Trailing backslashes are dropped so that "Software\" and "Software" name the same section. An
// empty sub-key means the root itself.
QString KeyPath(const QString& root, const QString& subKey) {
  QString sub = subKey;
  while (sub.endsWith(u'\\')) sub.chop(1);
  return sub.isEmpty() ? root : root + u'\\' + sub;
}

// Reads leniently: blank lines, ";" comments, lines without "=" and values before the first
// section are skipped, and so are gone after the next rewrite. The split is at the first "=", so a
// value may contain more of them: "a=b=c" gives the name "a" and the value "b=c".
std::vector<Section> ParseStore(const QByteArray& bytes) {
  std::vector<Section> sections;
  ForEachLine(bytes, 0, [&](QByteArrayView raw, qsizetype) {
    const QString line = DecodeLine(raw).trimmed();
    if (line.isEmpty() || line.startsWith(u';')) return true;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      sections.push_back({line.mid(1, line.size() - 2), {}});
      return true;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0 || sections.empty()) return true;
    sections.back().values.emplace_back(line.left(eq), line.mid(eq + 1));
    return true;
  });
  return sections;
}

// The same sections give the same bytes, which lets RegWriteValues notice that nothing changed.
// The heading begins with ";", so ParseStore skips it and it does not pile up.
QByteArray FormatStore(const std::vector<Section>& sections) {
  QByteArray out = "; ZUV key store: one section per key, \"@\" holds the key's default value\r\n";
  for (const Section& s : sections) {
    out += '[' + EncodeLine(s.name) + "]\r\n";
    for (const auto& v : s.values) out += EncodeLine(v.first) + '=' + EncodeLine(v.second) + "\r\n";
  }
  return out;
}

// Key names match without regard to case, as in the Windows registry. The pointer leads into the
// vector and is valid only until a section is added.
Section* FindSection(std::vector<Section>& sections, const QString& name) {
  for (Section& s : sections) {
    if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
  }
  return nullptr;
}

// A key's default value has no name; "@" stands for it in the file.
QString ValueKey(const QString& valueName) { return valueName.isEmpty() ? QStringLiteral("@") : valueName; }

bool EnsureFolder(const QString& filePath, QString* error) {
  const QString dir = QFileInfo(filePath).absolutePath();
  if (QDir().mkpath(dir)) return true;
  if (error) *error = QStringLiteral("cannot create the folder ") + dir;
  return false;
}

// An unset, empty or relative variable gives the fallback folder below the user's home.
QString HomeBased(const char* variable, const char* fallback) {
  const QString v = qEnvironmentVariable(variable);
  // The XDG rules ignore relative values.
  if (!v.isEmpty() && QDir::isAbsolutePath(v)) return QDir::cleanPath(v);
  return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback));
}

// Sets "key=value" in a section of a desktop-style INI file, keeping every
// other line as it is (mimeapps.list belongs to the user and other programs).
QByteArray SetDesktopIniValue(const QByteArray& original, const QString& section, const QString& key,
                              const QString& value) {
  QStringList lines;
  ForEachLine(original, 0, [&](QByteArrayView raw, qsizetype) {
    lines << DecodeLine(raw);
    return true;
  });
  const QString header = u'[' + section + u']';
  const QString entry = key + u'=' + value;
  // Only the first section with this header is changed; -1 means that there is none yet.
  qsizetype start = -1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines[i].trimmed() == header) {
      start = i;
      break;
    }
  }
  if (start < 0) {
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
    lines << header << entry;
  } else {
    // One past the section's last line: the index of the next header, or the number of lines.
    qsizetype end = start + 1;
    while (end < lines.size() && !lines[end].trimmed().startsWith(u'[')) ++end;
    bool replaced = false;
    for (qsizetype i = start + 1; i < end; ++i) {
      const QString t = lines[i].trimmed();
      const qsizetype eq = t.indexOf(u'=');
      if (eq > 0 && t.left(eq).trimmed() == key) {
        // The first line with the key takes the new value. Further ones are blanked rather than
        // removed, so that the old value cannot win and the indexes up to end stay right.
        if (!replaced) lines[i] = entry;
        else lines[i].clear();
        replaced = true;
      }
    }
    if (!replaced) {
      // After the section's last non-blank line.
      qsizetype at = end;
      while (at > start + 1 && lines[at - 1].trimmed().isEmpty()) --at;
      // With the header at 0, an entry at 1, a blank line at 2 and the next header at 3, end is 3
      // and at becomes 2: the entry goes before the blank line that parts the sections. In an
      // empty section it goes right under the header.
      lines.insert(at, entry);
    }
  }
  QByteArray out;
  for (const QString& l : lines) out += l.toUtf8() + '\n';
  return out;
}

bool WriteTextFile(const QString& path, const QByteArray& data, QStringList& problems) {
  QString error;
  if (!EnsureFolder(path, &error) || !WriteFileAtomically(path, data, &error)) {
    problems << path + QStringLiteral(": ") + error;
    return false;
  }
  return true;
}

// A missing tool is only a note, since the files themselves are in place; a tool that hangs or
// fails is a problem and makes the registration count as failed. The waits allow up to about 26
// seconds for one tool.
void RunDatabaseTool(const QString& tool, const QString& folder, RegistrationResult& result) {
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty()) {
    result.notes << tool + QStringLiteral(" is not installed; the desktop may pick up the change later.");
    return;
  }
  QProcess p;
  p.setProgram(program);
  p.setArguments({folder});
  // The tool's error output is joined to its normal output, so that readAll below finds the reason
  // for a failure.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start();
  // Bounded: a hanging tool must not freeze the program.
  if (!p.waitForStarted(5000) || !p.waitForFinished(20000)) {
    p.kill();
    p.waitForFinished(1000);
    result.problems << tool + QStringLiteral(" did not finish.");
    return;
  }
  // The exit code means something only after a normal exit, so a crash is tested first.
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    result.problems << tool + QStringLiteral(" failed: ") +
                           QString::fromLocal8Bit(p.readAll()).trimmed();
  }
}

}  // namespace

KeyStore::KeyStore(QString path) : path_(std::move(path)) {}

QString KeyStore::defaultPath() { return XdgConfigHome() + QStringLiteral("/Quarnel/registry.ini"); }

bool KeyStore::RegWriteValue(const QString& root, const QString& subKey, const QString& valueName,
                             const QString& value, QString* error) {
  return RegWriteValues({{root, subKey, valueName, value}}, error);
}

// Applies the whole list with one read and at most one write. An error on the way returns before
// the write, so the file keeps its old content and no part of the list is stored. A missing file
// counts as an empty store, but one that exists and cannot be read is an error: going on would
// replace its keys with just the new ones.
bool KeyStore::RegWriteValues(const QList<Value>& values, QString* error) {
  QByteArray bytes;
  if (QFileInfo::exists(path_) && !ReadWholeFile(path_, bytes, error)) return false;
  std::vector<Section> sections = ParseStore(bytes);
  for (const Value& w : values) {
    // Every missing key on the path is created, as RegCreateKey does.
    const QStringList parts = KeyPath(w.root, w.subKey).split(u'\\', Qt::SkipEmptyParts);
    QString name;
    Section* target = nullptr;
    // Builds the path up part by part: HKEY_CURRENT_USER with "Software\Quarnel" looks for
    // "HKEY_CURRENT_USER", then "HKEY_CURRENT_USER\Software", then the full name. After the loop
    // target is the last, deepest key.
    for (const QString& part : parts) {
      name = name.isEmpty() ? part : name + u'\\' + part;
      target = FindSection(sections, name);
      if (!target) {
        sections.push_back({name, {}});
        // Adding a section can move the others in memory, so the pointer is taken afresh after the
        // push and not kept from one value to the next.
        target = &sections.back();
      }
    }
    // Reached when root and sub-key together hold nothing but backslashes or are empty.
    if (!target) {
      if (error) *error = QStringLiteral("no key given");
      return false;
    }
    const QString vk = ValueKey(w.valueName);
    // Values are single lines in this file; control characters cannot be kept.
    const QString clean = ReplaceControlChars(w.value);
    bool set = false;
    for (auto& v : target->values) {
      if (v.first.compare(vk, Qt::CaseInsensitive) == 0) {
        v.second = clean;
        set = true;
      }
    }
    if (!set) target->values.emplace_back(vk, clean);
  }
  const QByteArray out = FormatStore(sections);
  // An unchanged store is not written again, so repeating the same registration leaves the file
  // untouched.
  if (out == bytes) return true;
  if (!EnsureFolder(path_, error)) return false;
  return WriteFileAtomically(path_, out, error);
}

// False when the file, the key or the value is missing, and then *value stays as it was. A value
// that exists but is empty gives true, so the two cases can be told apart.
bool KeyStore::readValue(const QString& root, const QString& subKey, const QString& valueName,
                         QString* value) const {
  QByteArray bytes;
  if (!ReadWholeFile(path_, bytes)) return false;
  std::vector<Section> sections = ParseStore(bytes);
  const Section* s = FindSection(sections, KeyPath(root, subKey));
  if (!s) return false;
  const QString vk = ValueKey(valueName);
  for (const auto& v : s->values) {
    if (v.first.compare(vk, Qt::CaseInsensitive) == 0) {
      if (value) *value = v.second;
      return true;
    }
  }
  return false;
}

// Also true for a key without values, such as a parent that RegWriteValues created on the way to a
// deeper key.
bool KeyStore::hasKey(const QString& root, const QString& subKey) const {
  QByteArray bytes;
  if (!ReadWholeFile(path_, bytes)) return false;
  std::vector<Section> sections = ParseStore(bytes);
  return FindSection(sections, KeyPath(root, subKey)) != nullptr;
}

QString XdgConfigHome() { return HomeBased("XDG_CONFIG_HOME", ".config"); }
QString XdgDataHome() { return HomeBased("XDG_DATA_HOME", ".local/share"); }

QString ProgramVersionText() {
  return QStringLiteral("%1.%2.%3").arg(ZUV_VERSION_MAJOR).arg(ZUV_VERSION_MINOR).arg(zuv::VersionRevision());
}

// Each fact is the default value of a key of its own, not a named value of the Information key.
// One RegWriteValues call stores the list together.
void WriteRegistryInfo(KeyStore& store, const QString& programFolder) {
  const QString hkcu = QStringLiteral("HKEY_CURRENT_USER");
  const QString info = QStringLiteral("Software\\Quarnel\\ZUV\\Information");
  QString folder = QDir::toNativeSeparators(programFolder);
  while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\'))) folder.chop(1);
  store.RegWriteValues({
      {hkcu, QStringLiteral("Software\\Quarnel"), QString(), QString()},
      {hkcu, QStringLiteral("Software\\Quarnel\\ZUV"), QString(), QString()},
      {hkcu, info, QString(), QString()},
      {hkcu, info + QStringLiteral("\\ZUVPath"), QString(), folder},
      {hkcu, info + QStringLiteral("\\ZUVVersion"), QString(), ProgramVersionText()},
      {hkcu, info + QStringLiteral("\\InterfaceVersion"), QString(), QString::number(Core::ExtensionInterfaceVersion)},
      {hkcu, info + QStringLiteral("\\FileVersion"), QString(), QString::number(Core::CatalogFormatVersion)},
  });
}

// Quotes an argument for the Exec line in two passes, and their order matters. The first quotes
// for the command line and doubles "%", which would otherwise begin a field code; the second
// escapes the result as a desktop-file string. So "$" becomes "\$" and then "\\$", and a single
// backslash ends up as four.
QString DesktopExecArgument(const QString& argument) {
  QString quoted;
  for (const QChar c : argument) {
    if (c == u'%') {
      quoted += QStringLiteral("%%");
    } else if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
      quoted += u'\\';
      quoted += c;
    } else {
      quoted += c;
    }
  }
  // The outer quotes are added after the loop, which would have escaped them.
  quoted = u'"' + quoted + u'"';
  // The Exec value is itself a desktop-file string: its backslashes and
  // control characters are escaped once more.
  QString out;
  for (const QChar c : quoted) {
    if (c == u'\\') out += QStringLiteral("\\\\");
    else if (c == u'\n') out += QStringLiteral("\\n");
    else if (c == u'\t') out += QStringLiteral("\\t");
    else if (c == u'\r') out += QStringLiteral("\\r");
    else out += c;
  }
  return out;
}

RegistrationResult WriteFileTypeRegistration(KeyStore& store, const QString& executable,
                                             bool runDatabaseTools) {
  RegistrationResult result;
  const QString exe = QDir::toNativeSeparators(executable);
  // Pairs of a key and its default value. The "%1" in the open command is stored as it stands, for
  // the document's path.
  const QString classValues[][2] = {
      {QStringLiteral(".zuv"), QStringLiteral("zuv_auto_file")},
      {QStringLiteral("zuv_auto_file"), QStringLiteral("ZUV-Document (Quarnel)")},
      {QStringLiteral("zuv_auto_file\\DefaultIcon"), exe + QStringLiteral(",0")},
      {QStringLiteral("zuv_auto_file\\shell"), QString()},
      {QStringLiteral("zuv_auto_file\\shell\\open"), QString()},
      {QStringLiteral("zuv_auto_file\\shell\\open\\command"), exe + QStringLiteral(" \"%1\"")},
  };
  // The same six keys go under both roots, as ".zuv" and as "SOFTWARE\Classes\.zuv", which makes
  // twelve writes. A failed one is noted with its key and the rest are still tried.
  const QString roots[][2] = {
      {QStringLiteral("HKEY_CLASSES_ROOT"), QString()},
      {QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("SOFTWARE\\Classes\\")},
  };
  for (const auto& root : roots) {
    for (const auto& kv : classValues) {
      QString error;
      if (!store.RegWriteValue(root[0], root[1] + kv[0], QString(), kv[1], &error)) {
        result.problems << QStringLiteral("%1\\%2%3: %4").arg(root[0], root[1], kv[0], error);
      }
    }
  }

  const QString dataHome = XdgDataHome();
  const QString mimeXml = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"%1\">\n"
      "    <comment>ZUV-Document (Quarnel)</comment>\n"
      "    <glob pattern=\"*.zuv\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n").arg(QLatin1String(kCatalogMimeType));
  const bool mimeWritten =
      WriteTextFile(dataHome + QStringLiteral("/mime/packages/zuv-catalog.xml"), mimeXml.toUtf8(), result.problems);

  // The icon goes into the user's hicolor theme, where menus and file
  // managers look up the desktop entry's Icon name.
  WriteTextFile(dataHome + QStringLiteral("/icons/hicolor/scalable/apps/") + QLatin1String(kProgramIconName) +
                    QStringLiteral(".svg"),
                ProgramIconSvg(), result.problems);
  // The three texts are given to one arg() call, which fills them in together, so a percent sign
  // in the program's path is not taken for a placeholder. "%f" has no number and stays for the
  // desktop to fill with the chosen file.
  const QString desktop = QStringLiteral(
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=ZUV\n"
      "GenericName=Media Catalog\n"
      "Comment=ZUV-Document (Quarnel)\n"
      "Icon=%3\n"
      "Exec=%1 %f\n"
      "MimeType=%2;\n"
      "Terminal=false\n"
      "Categories=Utility;Archiving;\n")
                              .arg(DesktopExecArgument(executable), QLatin1String(kCatalogMimeType),
                                   QLatin1String(kProgramIconName));
  const bool desktopWritten = WriteTextFile(dataHome + QStringLiteral("/applications/") +
                                                QLatin1String(kDesktopFileName),
                                            desktop.toUtf8(), result.problems);

  // The user asked for ZUV as the default application of its documents.
  const QString mimeapps = XdgConfigHome() + QStringLiteral("/mimeapps.list");
  // Stays empty when there is no mimeapps.list yet, which then gives a new file with just this
  // section. A list that exists but cannot be read is left alone, because writing from an empty
  // text would lose the user's other defaults.
  QByteArray old;
  if (QFileInfo::exists(mimeapps) && !ReadWholeFile(mimeapps, old)) {
    result.problems << mimeapps + QStringLiteral(": cannot be read");
  } else {
    WriteTextFile(mimeapps,
                  SetDesktopIniValue(old, QStringLiteral("Default Applications"),
                                     QLatin1String(kCatalogMimeType), QLatin1String(kDesktopFileName)),
                  result.problems);
  }

  // The tools build their caches from the files written above, so they run last, and each one only
  // when its own file was written.
  if (runDatabaseTools) {
    if (mimeWritten) RunDatabaseTool(QStringLiteral("update-mime-database"), dataHome + QStringLiteral("/mime"), result);
    if (desktopWritten)
      RunDatabaseTool(QStringLiteral("update-desktop-database"), dataHome + QStringLiteral("/applications"), result);
  }
  // Notes do not count: a missing tool alone still leaves the registration ok.
  result.ok = result.problems.isEmpty();
  return result;
}

RegistrationResult RegisterFileTypes(Core& core, KeyStore& store, const QString& executable,
                                     bool runDatabaseTools) {
  core.status(QStringLiteral("Registering ZUV-FileTypes..."));
  RegistrationResult result = WriteFileTypeRegistration(store, executable, runDatabaseTools);
  // The status line is cleared before the message, so it does not still say "Registering" while
  // the user reads the outcome.
  core.status(QString());
  if (result.ok) {
    QString text = QStringLiteral("FileType-Registration completed.");
    if (!result.notes.isEmpty()) text += QStringLiteral("\r\r") + result.notes.join(u'\r');
    core.prompter().tell(QStringLiteral("ZUV"), text, MsgIcon::Information);
  } else {
    core.prompter().tell(QStringLiteral("ZUV"),
                         QStringLiteral("FileType-Registration failed:\r") + result.problems.join(u'\r'),
                         MsgIcon::Critical);
  }
  return result;
}

}  // namespace zuv
