#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zuv {

class Core;
class IniFile;

// --- configuration folders and default files ------------------------------

// Creates CONFIG and PLUGINS in the program folder and the default column
// layouts that are missing. A default layout that is empty or cannot be read
// as a layout is written again; a usable one is never rewritten. Start-up
// goes on whatever fails; what the user should know (a layout repaired, one
// that is no regular file, one that could not be written) comes back as
// messages, one per file.
QStringList EnsureConfigFolders(const Core& core);

// The 26 default style words, in order, and the routine that appends them to
// styles.lst in the program folder (callers use it only when the file is
// missing; an existing file gets the words a second time).
const QStringList& DefaultStyles();
bool WriteDefaultStyles(const Core& core, QString* error = nullptr);

// --- column layouts ------------------------------------------------------

// A column layout: the sort column (0-based) and direction, then for display
// positions 1, 2, ... the 1-based index of the entry column shown there and
// its width in pixels (0 hides it). Indexes are those of the ordinary entry
// list (1..22).
struct ColumnPlacement {
  int column = 0;
  int width = 0;
  bool operator==(const ColumnPlacement& o) const { return column == o.column && width == o.width; }
};
struct ColumnLayout {
  int sortKey = 0;
  int sortOrder = 0;
  QList<ColumnPlacement> columns;
  bool operator==(const ColumnLayout& o) const {
    return sortKey == o.sortKey && sortOrder == o.sortOrder && columns == o.columns;
  }
};

inline constexpr int kLayoutColumnCount = 22;
// Widths above this are taken for a damaged file rather than a real layout.
inline constexpr int kMaxLayoutWidth = 100000;

// The two layouts written at start-up and their exact file contents.
const ColumnLayout& DefaultLayout();      // Default.zlc
const ColumnLayout& AudioShortLayout();   // Audio-Short.zlc
// The files as EnsureConfigFolders writes them: one number a line, no blanks.
QByteArray DefaultLayoutFileBytes(const ColumnLayout& layout);
// The file as SaveColumnLayout writes it: " n " a line.
QByteArray SavedLayoutFileBytes(const ColumnLayout& layout);

// A layout name names one file in CONFIG: no path separators, no "..", no
// control characters, not empty. Returns "" when the name is acceptable,
// else the reason.
QString CheckLayoutName(const QString& name);
// CONFIG/<name>.zlc, or "" when the name is not acceptable.
QString LayoutFilePath(const Core& core, const QString& name);
bool LayoutExists(const Core& core, const QString& name);

// Reads a layout file. Every line is read as a number (blanks around it are
// ignored); a sort key outside 0..21 (0..22 on the search list), a sort
// order other than 0 or 1, a column index outside 1..22, a negative or huge
// width, or a number with a fraction where a whole number belongs make the
// file unusable: false and a reason. A pair cut short after its index line
// is passed over.
bool ParseColumnLayout(const QByteArray& bytes, ColumnLayout& out, QString* error = nullptr);
bool ReadColumnLayout(const QString& path, ColumnLayout& out, QString* error = nullptr);

// The arrangement of a list's columns: visual order (logical column per
// display position, 0-based logical indexes) and the width per logical column.
struct ColumnState {
  QList<int> order;
  QList<int> widths;
  int sortKey = 0;
  int sortOrder = 0;
  static ColumnState identity(int columnCount, int width = 100);
};
// Applies a layout to a list's arrangement: the named columns move to the
// stated positions and take the stated widths, the others keep their width.
// On the search list (one more column "ZUV-Folder" at index 2) the stored
// indexes from 2 on are one higher and "ZUV-Folder" stays first.
ColumnState ApplyColumnLayout(ColumnState state, const ColumnLayout& layout, bool searchList);
// The layout that stores an arrangement; on the search list "ZUV-Folder" is
// left out and the indexes are those of the ordinary list.
ColumnLayout CaptureColumnLayout(const ColumnState& state, bool searchList);

// SaveColumnLayout's file side: refuses to replace "Default" (any case),
// asks before replacing another existing layout, and writes the file in one
// step. True when the file was written.
bool SaveColumnLayoutFile(const Core& core, const QString& name, const ColumnLayout& layout);

// --- list looks ----------------------------------------------------------

// The list look options: each is on when the stored value is exactly "YES".
struct ListLooks {
  bool showBack = false;   // LISTVIEWSHOWBACK
  bool fullRowSelect = true;  // LISTVIEWSELROW
  bool gridLines = false;  // LISTVIEWSHOWGRID
  bool hotTracking = false;  // LISTVIEWHOT
  bool hoverSelection = false;  // LISTVIEWHOVER
  int view = 3;            // DEFAULTLISTSTYLE
};
ListLooks ReadListLooks(const IniFile& ini);
// DEFAULTLISTSTYLE as a list view style: "Large Icons" 0, "Small Icons" 1,
// "List" 2, anything else (compared exactly) 3, report.
int ListStyleFromText(const QString& text);

}  // namespace zuv
