/*
 * Puts one byte string through the catalog, settings, extension declaration and search code and
 * checks what must hold for any bytes. Each Run function returns an empty string if all its checks
 * passed, else the text of the first one that did not. Expected results mostly come from a second
 * route through the same code: memory against file, kept index against fresh index, block scan
 * against line matcher. All runs share one temporary program folder, one prompter and a Core that
 * only the declaration run replaces. Files and state from earlier inputs are therefore still
 * there, and a run must overwrite, remove or invalidate whatever it depends on.
 */
#include "harness.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/entriesoffset.h"
#include "catalog/entryfields.h"
#include "catalog/foldersection.h"
#include "program/core.h"
#include "catalog/duplicates.h"
#include "catalog/entryindex.h"
#include "catalog/entryreader.h"
#include "files/linesplitter.h"
#include "catalog/merge.h"
#include "extensions/declaration.h"
#include "extensions/extensionlists.h"
#include "settings/options.h"
#include "settings/settings.h"
#include "search/criteria.h"
#include "search/linematcher.h"
#include "search/entryscan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace zuvfuzz {
namespace {

using namespace zuv;

// Answers every duplicate question with the answer the input chose.
class FixedPrompter : public Prompter {
 public:
  // Only the number of messages is kept; RunDeclarationInput compares it with the number of
  // refused declarations.
  void tell(const QString&, const QString&, MsgIcon) override { ++told; }
  bool askYesNo(const QString&, const QString&, MsgIcon) override { return false; }
  QString askDuplicate(const DuplicateQuestion&) override { return answer; }
  QString answer;
  int told = 0;
};

// The member order matters: the Core gets the folder's path and a pointer to the prompter, so both
// are declared before it and are destroyed after it.
struct Folder {
  QTemporaryDir dir;
  FixedPrompter prompter;
  std::unique_ptr<Core> core;
  Folder() {
    core = std::make_unique<Core>(dir.path(), &prompter);
    QDir(dir.path()).mkpath(QStringLiteral("PLUGINS"));
  }
};

// Built on the first call and kept until the process ends, so the inputs share one folder instead
// of each making its own.
Folder& folder() {
  static Folder f;
  return f;
}

// The marker text makes a file that cannot be opened compare unequal to an empty one.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Truncating removes the tail of a longer earlier input; a short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// 'after' is 'before' without one whole line (with its line end, if any).
bool lostOneLine(const QByteArray& before, const QByteArray& after) {
  // A removal must make the file shorter. This also keeps the index into 'before' in range in the
  // loop below.
  if (after.size() >= before.size()) return false;
  // p becomes the length of the common start. The size difference is then taken as the length of
  // the cut, and what follows the cut must equal the rest of 'after'. From "a\r\nb\r\nc" to
  // "a\r\nc", p is 3 and the cut is 3 bytes, and both remainders are "c".
  qsizetype p = 0;
  while (p < after.size() && before[p] == after[p]) ++p;
  const qsizetype cut = before.size() - after.size();
  if (before.mid(p + cut) != after.mid(p)) {
    // The cut may start a little earlier when bytes repeat.
    bool found = false;
    for (qsizetype q = p; q >= 0 && !found; --q)
      found = before.left(q) == after.left(q) && before.mid(q + cut) == after.mid(q);
    return found;
  }
  return true;
}

// The folder IDs of a catalog's records and whether each entry line names one.
bool entriesHaveFolders(const QByteArray& catalog, QString* why) {
  // The folder IDs are turned into UTF-8 bytes so that they can be looked up with the raw first
  // bytes of an entry line. A catalog without entry lines passes.
  const FolderSection s = ParseFolderSection(catalog);
  QSet<QByteArray> ids;
  for (const TocEntry& t : s.folders) ids.insert(t.id.toUtf8());
  bool ok = true;
  ForEachEntryLine(catalog, [&](QByteArrayView line, qint64) {
    // first() requires a line of at least kFolderIdLength bytes, so this relies on
    // ForEachEntryLine handing over no shorter ones.
    if (!ids.contains(line.first(kFolderIdLength).toByteArray())) {
      *why = QStringLiteral("merged entry without a folder: ") + QString::fromLatin1(line.first(kFolderIdLength));
      ok = false;
    }
    return ok;
  });
  return ok;
}

// A well-formed catalog with two folders, 00000003 and 00000007, and one entry in each. It is the
// known good side of both merges.
const QByteArray kSmallCatalog = [] {
  QByteArray body = "Music\\\r\nmine)\r\n00000003\r\nMusic\\Live\\\r\n)\r\n00000007\r\n\r\n";
  // The position given to the header counts from one: the first entry starts at index kHeaderSize
  // + body.size(), so one is added.
  QByteArray c = EncodeCatalogHeader(kHeaderSize + body.size() + 1) + body;
  // The literals are split after \x01 because a hex escape takes in all hex digits that follow;
  // "\x01a" would be read as one longer escape.
  c += "00000003\x01" "a.mp3\x01" "1\x01/m\x01M\r\n";
  c += "00000007\x01" "b.mp3\x01" "2\x01/m\x01M\r\n";
  return c;
}();

}  // namespace

// The steps run in a fixed order on one working file. The header update sees the file as the
// duplicate rounds left it, while each merge writes its own target and source first.
QString RunCatalogInput(const QByteArray& data) {
  Folder& fx = folder();
  Core& core = *fx.core;

  // In memory.
  const FolderSection section = ParseFolderSection(data);
  (void)section;
  QByteArray firstEntry;
  qint64 start = 0;
  LocateEntrySection(data, &start);
  // The results are dropped, since these calls only have to survive any line. The field number
  // runs from -1 to 23: a line of 25 bytes asks for field -1, one of 30 bytes for field 4.
  ForEachLine(data, 0, [&](QByteArrayView line, qsizetype) {
    (void)EntryFields(line);
    (void)EntryField(line, int(line.size() % 25) - 1);
    (void)EntryIdentityHash(line);
    (void)SameEntry(line, data);
    return true;
  });
  ForEachEntryLine(data, [&](QByteArrayView line, qint64) {
    // An empty firstEntry means that none has been taken yet, so only the first entry line is
    // copied.
    if (firstEntry.isEmpty()) firstEntry = line.toByteArray();
    return true;
  });

  // As a working file.
  const QString work = core.file(QStringLiteral("Document 1.tmp"));
  // Every input uses this same path, so an index kept for the previous input must be dropped
  // before the file is used again.
  core.part<EntryIndexCache>().invalidate(work);
  if (!writeFile(work, data)) return QStringLiteral("cannot write the working file");
  FolderSection fromFile;
  ReadFolderSection(work, fromFile);
  // Only the number of folders and the entries offset are compared, not the folders' contents.
  if (fromFile.folders.size() != section.folders.size() || fromFile.entriesOffset != section.entriesOffset)
    return QStringLiteral("folder section read from file and from memory differ");
  qint64 lines = 0;
  ReadEntryLines(work, [&](QByteArrayView, qint64) { return ++lines, true; });
  ReadEntriesOffset(core, work);

  // The duplicate check: the answer comes from the input's length.
  static const char* const answers[] = {"keepold", "keepall", "delold", "delall", ""};
  // An input of 7 bytes gives 7 % 5 = 2, "delold"; one of 4 bytes gives the empty answer.
  fx.prompter.answer = QString::fromLatin1(answers[data.size() % 5]);
  // The Core outlives a single input, so a mode left by an earlier one would otherwise carry over
  // into this check.
  core.DuplicateMode.clear();
  // With an entry line in the input, the new line is a copy of it, so the file already holds the
  // same bytes once. Otherwise a fixed line is used.
  const QByteArray newLine = firstEntry.isEmpty() ? QByteArray("00000003\x01" "a.mp3\x01" "9\x01/m\x01M") : firstEntry;
  // The second round meets the file, the index and the DuplicateMode as the first round left them.
  for (int round = 0; round < 2; ++round) {
    const QByteArray before = readFile(work);
    const bool write = CheckDuplicateEntry(core, work, newLine);
    const QByteArray after = readFile(work);
    // A change is only allowed together with permission to write the new line, or an entry would
    // be lost. It must also leave the header alone.
    if (after != before) {
      if (!write) return QStringLiteral("an old entry was removed and the new one not written");
      if (!lostOneLine(before, after)) return QStringLiteral("the duplicate check changed more than one line");
      if (after.left(kHeaderSize) != before.left(kHeaderSize)) return QStringLiteral("the header changed");
    }
    // The index that followed the change must agree with one built afresh.
    EntryIndexCache fresh;
    QList<qint64> a, b;
    const bool okA = core.part<EntryIndexCache>().candidates(work, newLine, a);
    const bool okB = fresh.candidates(work, newLine, b);
    // The lists must agree in order as well as in content, and both lookups must succeed or fail
    // alike.
    if (okA != okB || a != b) return QStringLiteral("the kept index differs from a fresh one");
  }

  // The header update never changes anything but bytes 2 to 5.
  {
    const QByteArray before = readFile(work);
    UpdateEntriesOffset(core, work);
    const QByteArray after = readFile(work);
    // Sizes are compared first, so after[0] exists whenever before[0] does. For a file shorter
    // than the header, both mid() results are empty and only the size and the first byte count.
    if (after.size() != before.size() || after.mid(kHeaderSize) != before.mid(kHeaderSize) ||
        (before.size() >= 1 && after[0] != before[0]))
      return QStringLiteral("the header update changed more than the header");
  }

  // Merge the input into a good catalog, and a good catalog into the input.
  const QString imported = core.file(QStringLiteral("PLUGINS/imported.tmp"));
  // Direction 0 merges the input into kSmallCatalog, direction 1 the other way round. Both files
  // are written anew each time, because a successful merge changes one and deletes the other.
  for (int direction = 0; direction < 2; ++direction) {
    const QByteArray target = direction == 0 ? kSmallCatalog : data;
    const QByteArray source = direction == 0 ? data : kSmallCatalog;
    if (!writeFile(work, target) || !writeFile(imported, source)) return QStringLiteral("cannot write the merge files");
    // writeFile goes past the cache, so the index must be told that the working file has changed.
    core.part<EntryIndexCache>().invalidate(work);
    QString targetFolder = data.size() % 3 == 0 ? QStringLiteral("Music") : QString();
    if (!ImportCatalog(core, work, imported, targetFolder)) {
      // A failed merge must leave the target byte for byte as it was. The imported copy must be
      // gone after success and failure alike.
      if (readFile(work) != target) return QStringLiteral("a failed merge changed the target");
      if (QFile::exists(imported)) return QStringLiteral("a failed merge left the imported copy behind");
      continue;
    }
    const QByteArray merged = readFile(work);
    const FolderSection s = ParseFolderSection(merged);
    // The offset stored in the header must equal the one found by parsing the folder section, and
    // that section must have its end mark.
    qint64 offset = -1;
    if (!DecodeCatalogHeader(merged, nullptr, &offset) || offset != s.entriesOffset || !s.terminated)
      return QStringLiteral("the merged header does not point at the entries");
    if (QFile::exists(imported)) return QStringLiteral("the merged file was not deleted");
    QString why;
    // Checked only when the target was the good catalog. In the other direction the input is the
    // target and may itself hold entries that name no folder.
    if (direction == 0 && !entriesHaveFolders(merged, &why)) return why;
  }
  return QString();
}

// All known keys are read before the write, so that the keys not written can be compared
// afterwards. LoadOptions only has to survive the bytes.
QString RunSettingsInput(const QByteArray& data) {
  Folder& fx = folder();
  const IniFile ini = IniFile::forProgramFolder(fx.dir.path());
  if (!writeFile(ini.path(), data)) return QStringLiteral("cannot write zuv.ini");

  const char* const known[] = {keys::PUBCASEMODE,  keys::SCANSCHEME,  keys::RENUMBERINGLEVEL, keys::MainLeft,
                               keys::DEFCDDBDRIVE, keys::Firststart,  keys::SHOWBAR1,         keys::RECENTFILE,
                               keys::DEFAULTLISTSTYLE, keys::LISTVIEWHOT, keys::LASTCMTARGET, keys::winState};
  QList<IniValue> before;
  // A missing key yields "<default>", so a key that appears or vanishes later shows up as a
  // difference too.
  for (const char* k : known) before.append(ini.ReadIni(QString::fromLatin1(k), IniValue("<default>")));
  (void)LoadOptions(ini);

  // Write one key with a value cut from the input, then read it back.
  const int which = int(data.size() % (sizeof known / sizeof known[0]));
  const QString key = QString::fromLatin1(known[which]);
  // Cutting at 40 bytes may split a UTF-8 sequence; fromUtf8 then puts in a replacement character.
  // Trimming keeps outer white space out of the comparison.
  const QString value = QString::fromUtf8(data.left(40)).trimmed();
  QString error;
  if (!ini.WriteIni(key, IniValue(value), &error)) return QString();  // a refused write is fine
  const IniValue back = ini.ReadIni(key, IniValue("<default>"));
  // The expected value is worked out as the file would hold it: control characters replaced first,
  // then the number rule applied. If nothing is left, the key must read as missing.
  const QString stored = ReplaceControlChars(value);
  if (stored.isEmpty()) {
    if (!(back == IniValue("<default>"))) return QStringLiteral("an empty value did not read as missing");
  } else if (!(back == ApplyNumberRule(stored))) {
    return QStringLiteral("read back another value than was written");
  }
  for (size_t i = 0; i < sizeof known / sizeof known[0]; ++i) {
    if (int(i) == which) continue;
    if (!(ini.ReadIni(QString::fromLatin1(known[i]), IniValue("<default>")) == before[qsizetype(i)]))
      return QStringLiteral("writing one key changed another");
  }
  if (QFileInfo::exists(ini.scratchPath())) return QStringLiteral("a scratch copy was left behind");
  return QString();
}

// The same bytes serve as a plug-in and as an add-on. The parser's two verdicts, taken from
// memory, then predict the messages and the list files that the loaders produce.
QString RunDeclarationInput(const QByteArray& data) {
  Folder& fx = folder();
  // Another family may have left settings that disable the declarations.
  QFile::remove(fx.core->ini().path());
  const QDir plugins(fx.core->pluginsFolder());
  // Declarations from earlier inputs would add records and messages, and the exact counts below
  // would no longer hold.
  for (const QString& old : plugins.entryList({QStringLiteral("*.zup"), QStringLiteral("*.zua")}, QDir::Files))
    QFile::remove(plugins.filePath(old));
  if (!writeFile(plugins.filePath(QStringLiteral("fuzz.zup")), data) ||
      !writeFile(plugins.filePath(QStringLiteral("fuzz.zua")), data))
    return QStringLiteral("cannot write the declarations");

  const QStringList lines = DeclarationLines(data);
  (void)ReadExtensionInfo(lines);
  (void)ParseFilterDeclaration(DeclarationRawLines(data));
  const ExtensionDeclaration plugIn = ParseExtensionDeclaration(lines, ExtensionKind::PlugIn, 110);
  const ExtensionDeclaration addOn = ParseExtensionDeclaration(lines, ExtensionKind::AddOn, 110);
  for (const ExtensionDeclaration* d : {&plugIn, &addOn}) {
    // A refused declaration may hold anything; the rules below bind only accepted ones.
    if (!d->accepted()) continue;
    if (d->exe.isEmpty()) return QStringLiteral("accepted without a program");
    if (d->versionTooNew()) return QStringLiteral("accepted though too new");
    for (const QString& v : {d->exe, d->modal, d->menu, d->caption, d->events})
      if (v.contains(u'\r') || v.contains(u'\n')) return QStringLiteral("a value holds a line end");
    // Each event name is followed by its own #: "A#B#" passes, while "A#B" and "A##B#" do not.
    if (!d->events.isEmpty() && !d->events.endsWith(u'#')) return QStringLiteral("an event without its #");
    if (d->events.contains(QLatin1String("##"))) return QStringLiteral("an empty event name");
  }
  if (plugIn.accepted() && plugIn.events.isEmpty()) return QStringLiteral("a plug-in without events");
  if (addOn.accepted() && (addOn.events.contains(u'-') || addOn.caption.isEmpty() || addOn.caption.size() > 30 ||
                           addOn.caption == QLatin1String("-") || addOn.menu.isEmpty()))
    return QStringLiteral("an add-on accepted against the rules");

  // The prompter is kept when the Core is replaced, so its count must be reset here. The new Core
  // is built on the same folder before the old one is destroyed.
  fx.prompter.told = 0;
  // Each input is a run of its own: a refusal is told once per run.
  fx.core = std::make_unique<Core>(fx.dir.path(), &fx.prompter);
  if (!LoadPlugins(*fx.core) || !LoadAddOns(*fx.core)) return QStringLiteral("a list was not written");
  // Made again in the same run (the extension manager closing), the lists
  // tell nothing more.
  const int toldAtStart = fx.prompter.told;
  if (!LoadPlugins(*fx.core)) return QStringLiteral("a list was not written");
  if (fx.prompter.told != toldAtStart) return QStringLiteral("a refusal was told twice in one run");
  // One message per refused declaration: the version message for one that
  // requires a newer interface, else the refusal's own.
  const int expectedMessages = (plugIn.accepted() ? 0 : 1) + (addOn.accepted() ? 0 : 1);
  if (fx.prompter.told != expectedMessages) return QStringLiteral("another number of messages than refusals");
  const QList<PlugInRecord> plugs = ReadPlugInList(fx.core->file(QLatin1String(kPlugListFile)));
  const QList<AddOnRecord> adds = ReadAddOnList(fx.core->file(QLatin1String(kAddListFile)));
  // These sizes must be checked before the comparisons below, which read element 0 of each list.
  if (plugs.size() != (plugIn.accepted() ? 1 : 0) || adds.size() != (addOn.accepted() ? 1 : 0))
    return QStringLiteral("the lists do not hold the accepted declarations");
  if (plugIn.accepted() && !(plugs[0] == PlugInRecord{plugIn.exe, plugIn.events, plugIn.waitMode()}))
    return QStringLiteral("the plug-in list does not read back");
  if (addOn.accepted() &&
      !(adds[0] == AddOnRecord{addOn.menu, addOn.exe, addOn.caption, addOn.events, addOn.waitMode()}))
    return QStringLiteral("the add-on list does not read back");
  const QByteArray list = readFile(fx.core->file(QLatin1String(kPlugListFile)));
  // A plug-in record takes three lines, each ended by CR LF, so one accepted plug-in gives 3 and
  // none gives 0.
  if (list.count("\r\n") != 3 * plugs.size()) return QStringLiteral("the plug-in list has other line ends");
  return QString();
}

QString RunSearchInput(const QByteArray& data) {
  Folder& fx = folder();
  // Without a line feed the whole input is the first line and there are no entry lines.
  const qsizetype nl = data.indexOf('\n');
  const QByteArray first = nl < 0 ? data : data.left(nl);
  const QByteArray lines = nl < 0 ? QByteArray() : data.mid(nl + 1);
  // Bytes past the end count as 0, so even an empty input makes a complete search. The unsigned
  // cast keeps the remainders below from going negative.
  auto at = [&first](int i) { return i < first.size() ? static_cast<unsigned char>(first[i]) : 0; };
  // The extra one makes kEntryFieldCount itself a possible value, so the range is 0 to
  // kEntryFieldCount.
  const int field = at(0) % (kEntryFieldCount + 1);
  const SearchOperator op = OperatorAt(at(1) % kSearchOperatorCount);
  const WordMode mode = WordMode(at(2) % 3);
  const bool caseSensitive = at(3) & 1;
  const QString text = DecodeLine(first.mid(4));

  // The word splitter.
  const SearchWords words = Wordsplitter(text, mode);
  if (words.words.size() > kMaxSearchWords) return QStringLiteral("more than 25 words kept");
  if (words.found < words.words.size()) return QStringLiteral("fewer words found than kept");
  if (mode == WordMode::ExactPhrase) {
    // In this mode the result is always exactly one element, even if nothing but quotes was given.
    QString phrase = text;
    phrase.remove(u'"');
    if (words.words != QStringList{phrase}) return QStringLiteral("the phrase is not the text without its quotes");
  } else {
    for (const QString& w : words.words)
      if (w.isEmpty() || w.contains(u'"')) return QStringLiteral("an empty word or a word with a quote");
  }

  // The block scan against the matcher, line by line.
  const LineMatcher matcher(field, op, mode, caseSensitive, words.words);
  // The lone CR LF stands for an empty folder section. The first entry is at index kHeaderSize +
  // 2, which ForEachLine takes as it is; the header and ScanEntryLines are given the position
  // counted from one, kHeaderSize + 3.
  const QByteArray catalog = EncodeCatalogHeader(kHeaderSize + 3) + "\r\n" + lines;
  const QString file = fx.core->file(QStringLiteral("search.tmp"));
  if (!writeFile(file, catalog)) return QStringLiteral("cannot write the catalog");
  QList<QByteArray> hits, others;
  ForEachLine(catalog, kHeaderSize + 2, [&](QByteArrayView line, qsizetype) {
    // Lines too short for a folder ID go into neither list, so the scan must skip them in both
    // modes.
    if (line.size() >= kFolderIdLength) (matcher.matches(line) ? hits : others).append(line.toByteArray());
    return true;
  });
  for (bool removing : {false, true}) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("cannot read the catalog");
    QList<QByteArray> kept;
    const bool ok = ScanEntryLines(in, kHeaderSize + 3, matcher, removing, [&](QByteArrayView line) {
      kept.append(line.toByteArray());
      return true;
    }, {});
    if (!ok) return QStringLiteral("the scan failed");
    // Comparing whole lists also catches a wrong order and lines reported twice or left out.
    if (kept != (removing ? others : hits))
      return removing ? QStringLiteral("removing kept other lines than the matcher's non-hits")
                      : QStringLiteral("the scan found other lines than the matcher");
  }
  return QString();
}

}  // namespace zuvfuzz
