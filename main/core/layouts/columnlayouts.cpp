/*
 * Reads, checks and writes the files that hold column layouts, and carries layouts to and from a
 * list's live column state. A layout file is text: the sort column, the sort order, then a column
 * number and a width per column in display order. Bytes become a layout in ParseColumnLayout and
 * reach a list through ApplyColumnLayout; CaptureColumnLayout and SaveColumnLayoutFile go the
 * other way. Layout columns count from 1, list columns from 0, and a search list has one extra
 * column that layouts leave out. Default style words and list look settings are handled here too.
 */
#include "layouts/columnlayouts.h"

#include "program/core.h"
#include "files/atomicfile.h"
#include "files/linesplitter.h"
#include "files/pathcheck.h"
#include "settings/options.h"
#include "text/paths.h"
#include "settings/settings.h"
#include "text/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace zuv {

namespace {

const QString kTitle = QStringLiteral("ZUV");

ColumnLayout MakeLayout(std::initializer_list<ColumnPlacement> pairs) {
  ColumnLayout l;
  l.columns = QList<ColumnPlacement>(pairs);
  return l;
}

// Two lines for the sorting, then two per column, so 22 columns give 46 lines. before and after
// surround each number: {1, 215} becomes "1" and "215" in default files, " 1 " and " 215 " in
// saved ones. The parser trims, so both read alike.
QByteArray LayoutBytes(const ColumnLayout& layout, const char* before, const char* after) {
  QByteArray out;
  auto line = [&](int n) {
    out += before;
    out += QByteArray::number(n);
    out += after;
    out += "\r\n";
  };
  line(layout.sortKey);
  line(layout.sortOrder);
  for (const auto& c : layout.columns) {
    line(c.column);
    line(c.width);
  }
  return out;
}

// The existing file in the folder whose name matches without regard to case
// (folder and file names of the program folder compare that way), or "".
QString FindFileNoCase(const QString& folder, const QString& fileName) {
  // The exact spelling goes first, so it wins over a file whose name differs only in case.
  const QString exact = QDir(folder).filePath(fileName);
  if (QFileInfo(exact).isFile()) return exact;
  const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  for (const QString& f : all)
    if (f.compare(fileName, Qt::CaseInsensitive) == 0) return QDir(folder).filePath(f);
  return QString();
}

}  // namespace

// --- configuration folders ------------------------------------------------

const ColumnLayout& DefaultLayout() {
  static const ColumnLayout l = MakeLayout({{1, 215}, {2, 96},  {3, 196}, {4, 74},  {7, 80},  {5, 65},
                                            {8, 80},  {6, 96},  {18, 104}, {10, 104}, {15, 41}, {9, 104},
                                            {11, 96}, {12, 76}, {13, 76}, {14, 65},  {16, 38}, {17, 93},
                                            {19, 50}, {20, 80}, {21, 89}, {22, 80}});
  return l;
}

const ColumnLayout& AudioShortLayout() {
  // The columns without room are still named, with width 0, because applying a layout leaves the
  // width of an unnamed column as it was.
  static const ColumnLayout l = MakeLayout({{15, 40}, {10, 200}, {9, 200}, {19, 50}, {11, 160}, {16, 38},
                                            {2, 0},   {1, 0},    {3, 0},   {17, 0},  {4, 0},    {7, 0},
                                            {5, 0},   {8, 0},    {6, 0},   {18, 0},  {12, 0},   {13, 0},
                                            {14, 0},  {20, 0},   {21, 0},  {22, 0}});
  return l;
}

QByteArray DefaultLayoutFileBytes(const ColumnLayout& layout) { return LayoutBytes(layout, "", ""); }
QByteArray SavedLayoutFileBytes(const ColumnLayout& layout) { return LayoutBytes(layout, " ", " "); }

// Goes through both built-in layouts: a file that parses is left alone, a missing one is written
// without a note, a damaged one is written anew with a note. One file's failure does not stop the
// next; the notes returned are texts for the user.
QStringList EnsureConfigFolders(const Core& core) {
  QDir program(core.programFolder());
  program.mkdir(QStringLiteral("CONFIG"));
  program.mkdir(QStringLiteral("PLUGINS"));
  const QString config = core.configFolder();
  const struct {
    const char* name;
    const ColumnLayout& layout;
  } files[] = {{"Default.zlc", DefaultLayout()}, {"Audio-Short.zlc", AudioShortLayout()}};
  QStringList notes;
  for (const auto& f : files) {
    const QString path = QDir(config).filePath(QString::fromLatin1(f.name));
    const QString shown = QDir::toNativeSeparators(path);
    const PathKind kind = CheckPathKind(path);
    QString damage;
    if (kind == PathKind::RegularFile) {
      ColumnLayout layout;
      QString why;
      if (ReadColumnLayout(path, layout, &why)) continue;
      damage = why;
    } else if (kind != PathKind::Missing) {
      // Something else has the name; it is not ours to replace.
      notes << QStringLiteral("The column layout \"%1\" %2; the built-in layout is used instead.")
                   .arg(shown, DescribePathKind(path, kind));
      continue;
    }
    QString error;
    if (!WriteFileAtomically(path, DefaultLayoutFileBytes(f.layout), &error)) {
      notes << QStringLiteral("The column layout \"%1\" could not be written: %2").arg(shown, error);
      continue;
    }
    if (!damage.isEmpty())
      notes << QStringLiteral("The column layout \"%1\" was damaged (%2) and has been written anew.")
                   .arg(shown, damage);
  }
  return notes;
}

const QStringList& DefaultStyles() {
  static const QStringList words = {
      "Aggressive", "Cool",  "Funny", "Dumb",       "Messed-Up", "Perverted",      "Fast",           "Slow",
      "Calm",       "Easy-Listening", "Groovy", "Funky", "Just Chilling", "Loud",  "Romantic",       "Sad",
      "Happy",      "Thoughtful", "Classical", "Hateful", "Lovely", "Pushing", "Sexual", "Road-Music",
      "Elevator-Music", "Party"};
  return words;
}

// Appends, so words already in the list stay, and a repeated call adds them all once more.
bool WriteDefaultStyles(const Core& core, QString* error) {
  QFile f(core.file(QStringLiteral("styles.lst")));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
    if (error) *error = f.errorString();
    return false;
  }
  QByteArray out;
  for (const QString& w : DefaultStyles()) out += EncodeLine(w) + "\r\n";
  if (f.write(out) != out.size()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

// --- layout files --------------------------------------------------------

QString CheckLayoutName(const QString& name) {
  if (name.trimmed().isEmpty()) return QStringLiteral("The layout name is empty.");
  if (name.contains(u'/') || name.contains(u'\\'))
    return QStringLiteral("A layout name cannot contain \"/\" or \"\\\".");
  if (name.contains(QLatin1String("..")) || name == QLatin1String("."))
    return QStringLiteral("A layout name cannot contain \"..\".");
  if (HasControlChars(name)) return QStringLiteral("A layout name cannot contain control characters.");
  return QString();
}

// An existing file wins in its own spelling: with Default.zlc there, "default" gives the path of
// Default.zlc. A new name keeps the spelling given. "" means the name was refused, which
// LayoutExists tests for.
QString LayoutFilePath(const Core& core, const QString& name) {
  if (!CheckLayoutName(name).isEmpty()) return QString();
  const QString fileName = name + QStringLiteral(".zlc");
  const QString found = FindFileNoCase(core.configFolder(), fileName);
  return found.isEmpty() ? QDir(core.configFolder()).filePath(fileName) : found;
}

bool LayoutExists(const Core& core, const QString& name) {
  const QString path = LayoutFilePath(core, name);
  return !path.isEmpty() && FileExists(path);
}

// Sets out only after all checks have passed, so a failure leaves the caller's layout unchanged.
// The lines are views into bytes, not copies. A blank line where a number is due is not skipped
// but fails.
bool ParseColumnLayout(const QByteArray& bytes, ColumnLayout& out, QString* error) {
  QList<QByteArrayView> lines;
  ForEachLine(bytes, 0, [&](QByteArrayView l, qsizetype) {
    lines.append(l);
    return true;
  });
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  auto number = [](QByteArrayView line, double* v) {
    bool ok = false;
    *v = QString::fromLatin1(line).trimmed().toDouble(&ok);
    return ok && std::isfinite(*v);
  };
  auto whole = [](double v) { return v == std::floor(v); };
  if (lines.size() < 2) return fail(QStringLiteral("the sort column and sort order are missing"));
  ColumnLayout l;
  double v = 0;
  if (!number(lines[0], &v) || !whole(v) || v < 0 || v > kLayoutColumnCount)
    return fail(QStringLiteral("line 1 is not a column number"));
  l.sortKey = int(v);
  if (!number(lines[1], &v) || (v != 0 && v != 1)) return fail(QStringLiteral("line 2 is not 0 or 1"));
  l.sortOrder = int(v);
  // Takes whole pairs only: with five lines, the fifth has no width after it and is ignored. i
  // counts from 0, so the messages name lines i + 1 and i + 2.
  for (qsizetype i = 2; i + 1 < lines.size(); i += 2) {
    double c = 0, w = 0;
    if (!number(lines[i], &c) || !whole(c) || c < 1 || c > kLayoutColumnCount)
      return fail(QStringLiteral("line %1 is not a column number from 1 to 22").arg(i + 1));
    if (!number(lines[i + 1], &w) || w < 0 || w > kMaxLayoutWidth)
      return fail(QStringLiteral("line %1 is not a column width").arg(i + 2));
    l.columns.append(ColumnPlacement{int(c), int(std::lround(w))});
  }
  out = l;
  return true;
}

bool ReadColumnLayout(const QString& path, ColumnLayout& out, QString* error) {
  // A FIFO or device in CONFIG is refused before it is opened.
  QFile f;
  if (!OpenRegularForReading(f, path, error)) return false;
  // A layout is a few hundred bytes; anything huge is no layout.
  constexpr qint64 kMaxLayoutBytes = 1 << 20;
  // The size is checked first, because the read below would just stop at 1048576 bytes, and a cut
  // file could still parse as a layout.
  if (f.size() > kMaxLayoutBytes) {
    if (error) *error = QStringLiteral("the file is far too large for a column layout");
    return false;
  }
  const QByteArray bytes = f.read(kMaxLayoutBytes);
  if (f.error() != QFileDevice::NoError) {
    if (error) *error = f.errorString();
    return false;
  }
  return ParseColumnLayout(bytes, out, error);
}

// order lists logical columns by position, while widths is indexed by logical column, so moving a
// column leaves widths alone.
ColumnState ColumnState::identity(int columnCount, int width) {
  ColumnState s;
  for (int i = 0; i < columnCount; ++i) {
    s.order.append(i);
    s.widths.append(width);
  }
  return s;
}

namespace {
// The position is clamped to the list left after the removal; a column not in order changes
// nothing. Moving 3 to position 1 in 0 1 2 3 gives 3 0 1 2.
void MoveTo(QList<int>& order, int logical, int position /*1-based*/) {
  if (!order.removeOne(logical)) return;
  order.insert(qBound(0, position - 1, int(order.size())), logical);
}
}  // namespace

// Places the named columns one after another from the front; unnamed ones end up behind them in
// their old order and keep their widths. With three columns, layout columns 3 and 1 turn the order
// 0 1 2 into 2 0 1.
ColumnState ApplyColumnLayout(ColumnState state, const ColumnLayout& layout, bool searchList) {
  const int count = int(state.order.size());
  // A sort column outside this list is passed over together with its sort order, so the state
  // keeps its own pair.
  if (layout.sortKey < count) {
    state.sortKey = layout.sortKey;
    state.sortOrder = layout.sortOrder;
  }
  int p = 1;
  for (const auto& c : layout.columns) {
    int index = c.column;
    // Steps over the search list's extra column, logical 1: layout column 2 becomes index 3,
    // logical 2, while column 1 stays logical 0.
    if (searchList && index >= 2) ++index;
    const int logical = index - 1;
    // Skipped without counting p, so the next column takes this place and no gap opens.
    if (logical < 0 || logical >= count) continue;
    MoveTo(state.order, logical, p);
    // The extra column goes in front and pushes the first column placed to position 2; with p at 2
    // here and raised below, the next one goes to position 3.
    if (searchList && p == 1) {
      MoveTo(state.order, 1, 1);
      p = 2;
    }
    state.widths[logical] = c.width;
    ++p;
  }
  return state;
}

ColumnLayout CaptureColumnLayout(const ColumnState& state, bool searchList) {
  ColumnLayout l;
  l.sortKey = state.sortKey;
  l.sortOrder = state.sortOrder;
  const int count = int(state.order.size());
  for (int i = 1; i <= count; ++i) {
    // The inverse of ApplyColumnLayout: the extra column holds position 1, so reading starts at
    // position 2, and columns behind it in number go back down by one, so that j = 3 is saved as
    // 2.
    const int position = searchList ? i + 1 : i;
    if (position > count) break;
    const int j = state.order[position - 1] + 1;  // 1-based column index
    if (searchList && j == 2) continue;
    l.columns.append(ColumnPlacement{(searchList && j > 1) ? j - 1 : j, state.widths[j - 1]});
  }
  return l;
}

// True only once the file is written; on each other way out the user has already been told why.
bool SaveColumnLayoutFile(const Core& core, const QString& name, const ColumnLayout& layout) {
  const QString bad = CheckLayoutName(name);
  if (!bad.isEmpty()) {
    core.prompter().tell(QStringLiteral("Error"), QStringLiteral("The layout was not saved: %1").arg(bad),
                         MsgIcon::Exclamation);
    return false;
  }
  const QString path = LayoutFilePath(core, name);
  // Trimmed, so " default " counts as the default too. A file of that padded name need not exist,
  // hence the second question below, for "Default" itself.
  const bool isDefault = name.trimmed().compare(QLatin1String("default"), Qt::CaseInsensitive) == 0;
  if (FileExists(path) || (isDefault && LayoutExists(core, QStringLiteral("Default")))) {
    if (isDefault) {
      core.prompter().tell(kTitle,
                           QStringLiteral("You are not allowed to overwrite default setting.\n"
                                          "Please save under another name and go to the options-Dialogue if you "
                                          "want to make it your default-setting"),
                           MsgIcon::None);
      return false;
    }
    if (!core.prompter().askYesNo(
            kTitle, QStringLiteral("Replace existing setting \"%1\" ?").arg(QFileInfo(path).fileName()),
            MsgIcon::None)) {
      core.prompter().tell(kTitle, QStringLiteral("Setting has not been saved."), MsgIcon::None);
      return false;
    }
  }
  QDir().mkpath(core.configFolder());
  QString error;
  if (!WriteFileAtomically(path, SavedLayoutFileBytes(layout), &error)) {
    core.prompter().tell(QStringLiteral("Error"), QStringLiteral("Unable to save the layout \"%1\": %2").arg(name, error),
                         MsgIcon::Critical);
    return false;
  }
  return true;
}

// --- list looks ----------------------------------------------------------

int ListStyleFromText(const QString& text) {
  // Compared exactly: "list" matches none of these and gives 3, as any unknown text does.
  if (text == QLatin1String("Large Icons")) return 0;
  if (text == QLatin1String("Small Icons")) return 1;
  if (text == QLatin1String("List")) return 2;
  return 3;
}

ListLooks ReadListLooks(const IniFile& ini) {
  ListLooks l;
  l.showBack = ini.ReadIni(QString::fromLatin1(keys::LISTVIEWSHOWBACK), defaults::LISTVIEWSHOWBACK).isYes();
  l.fullRowSelect = ini.ReadIni(QString::fromLatin1(keys::LISTVIEWSELROW), defaults::LISTVIEWSELROW).isYes();
  l.gridLines = ini.ReadIni(QString::fromLatin1(keys::LISTVIEWSHOWGRID), defaults::LISTVIEWSHOWGRID).isYes();
  l.hotTracking = ini.ReadIni(QString::fromLatin1(keys::LISTVIEWHOT), defaults::LISTVIEWHOT).isYes();
  l.hoverSelection = ini.ReadIni(QString::fromLatin1(keys::LISTVIEWHOVER), defaults::LISTVIEWHOVER).isYes();
  l.view = ListStyleFromText(
      ini.ReadIni(QString::fromLatin1(keys::DEFAULTLISTSTYLE), defaults::DEFAULTLISTSTYLE).toString());
  return l;
}

}  // namespace zuv
