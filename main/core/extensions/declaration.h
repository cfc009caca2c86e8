#pragma once
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

namespace zuv {

// Declaration files of the PLUGINS folder: plug-ins (*.zup), add-ons (*.zua)
// and import/export filters (*.zif, *.zef). Every reader of them (the loaders
// of the extension lists, the add-on shortcut menu, the extension manager,
// the filter dialogs) goes through the functions here, so they all split,
// decode and recognise tags the same way.

enum class ExtensionKind { PlugIn, AddOn };

// Declarations are a few lines long; anything bigger is not one (and is not
// read into memory).
inline constexpr qint64 kMaxDeclarationSize = 1024 * 1024;
// Lines of an event block, the closing tag and empty lines included.
inline constexpr int kMaxEventBlockLines = 30;
// An add-on's menu caption: 1 to 30 characters, not "-".
inline constexpr int kMaxCaptionLength = 30;

// The lines of a declaration, decoded (UTF-8, a line that is not valid UTF-8
// as Windows-1252) and untrimmed. CR LF, a lone LF and a lone CR all end a
// line; a byte-order mark at the start is dropped.
QStringList DeclarationRawLines(QByteArrayView bytes);
// Blanks (only the space character) removed at both ends.
QString TrimBlanks(const QString& text);
// The raw lines, each trimmed of blanks.
QStringList DeclarationLines(QByteArrayView bytes);

// Reads a declaration file's bytes. False, with a reason, when it cannot be
// opened or read, or is larger than kMaxDeclarationSize.
bool ReadDeclarationBytes(const QString& path, QByteArray* bytes, QString* error = nullptr);

// True when the (trimmed) line begins with the tag, compared without regard
// to case; value gets the rest of the line in its own case, blanks after the
// tag included.
bool MatchTag(const QString& line, QLatin1StringView tag, QString* value = nullptr);

// A plug-in or add-on declaration as LoadPlugins and LoadAddOns judge it.
struct ExtensionDeclaration {
  enum class Verdict {
    Accepted,
    IllegalCall,    // "#" in an event line, or "-" in an add-on's event list (refused at once)
    TooManyEvents,  // a 31st line in an event block (refused at once)
    Insufficient,   // a rule decided at the end of the file
  };
  // Upper-cased values, as the lists carry them; the caption and the
  // program's arguments keep their case.
  QString exe;
  QString modal;    // as declared, "" when missing
  QString menu;
  QString caption;
  QString name;     // "<NAME>", read by the extension manager only
  QString events;   // names each followed by "#"
  // <REQUIRES> lines above the interface version read before the verdict
  // fell. Any of them refuses the declaration for its version alone.
  int tooNewRequires = 0;
  bool versionTooNew() const { return tooNewRequires > 0; }
  Verdict verdict = Verdict::Insufficient;
  bool accepted() const { return verdict == Verdict::Accepted; }
  // The wait mode the lists carry: an empty one is "yes".
  QString waitMode() const { return modal.isEmpty() ? QStringLiteral("yes") : modal; }
};

// A declared command line with its program part (the first word, as
// QProcess::splitCommand finds it) upper-cased and the arguments as written.
QString UpperCaseProgramPart(const QString& commandLine);

// Judges a declaration from its trimmed lines (DeclarationLines).
ExtensionDeclaration ParseExtensionDeclaration(const QStringList& lines, ExtensionKind kind,
                                               int interfaceVersion = 110);

// The descriptive tags the extension manager's information box shows, each in
// its own case; the last occurrence wins. The event block is not looked at.
struct ExtensionInfo {
  QString name, version, copyright, description;
  QString infoProgram, configProgram;
  bool hasInfo = false, hasConfig = false;
};
ExtensionInfo ReadExtensionInfo(const QStringList& lines);

// An import or export filter declaration. Values keep their case.
struct FilterDeclaration {
  QString name;
  QString exe;
  bool fast = false;  // a line beginning with "<modal>fast"
  QString description, copyright, version;
  // The tag was there (its value may be empty): the information panel shows
  // its placeholder text only for a tag that is missing.
  bool hasDescription = false, hasCopyright = false, hasVersion = false;
  QString suffixes;   // the last non-empty suffix block, upper-cased and joined by blanks
  bool requiresTooNew = false;
};
// From the raw (untrimmed) lines, DeclarationRawLines: the suffix block takes
// its lines untrimmed.
FilterDeclaration ParseFilterDeclaration(const QStringList& rawLines, int interfaceVersion = 110);

// The PLUGINS folder's declaration files with that extension ("zup"), in the
// order of a file list: alphabetical without regard to case. Regular files
// only; the extension matches without regard to case.
QStringList ListDeclarationFiles(const QString& pluginsFolder, const QString& extension);

// Message texts of the loaders. NAME is the declaration's file name.
namespace extmsg {
QString VersionTooNew(const QString& name);
QString IllegalCall(ExtensionKind kind, const QString& name);
QString TooManyEvents(ExtensionKind kind, const QString& name);
QString Insufficient(ExtensionKind kind, const QString& name);
}  // namespace extmsg

}  // namespace zuv
