#pragma once
// The flat look of every window: thin plain borders instead of sunken ones on
// text, list, combo, drive, up-down, image-combo, tree and scroll-bar
// controls, and flat column dividers on list headers.
//
// How a window opts in: link `zuvwidgets`, include "flatlook.h" and make one
// call at the end of its load (its constructor, once its controls exist):
//
//   zuv::Flattener(this, zuv::FlatWindow::Search, core.options.FLATTENCONTROLS);
//
// The window's row in FlatProfileOf says which control types it flattens,
// whether its list views get flat headers, and whether it only does so while
// the option FLATTENCONTROLS is on (windows flattened always may leave the
// third argument out). Controls made after that call keep the standard look.
// A control whose kind the Qt class does not tell (a combo of drives, a combo
// with pictures, a list shown as a list view) is named before the call:
//
//   zuv::SetControlType(driveCombo, "DriveListBox");
//
// Windows that carry a member of their own (a document window inside the
// main window, the news bar on it) are not walked by their host.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QWidget>

class QPushButton;

namespace zuv {

// The windows of the program and their flattening rows.
enum class FlatWindow {
  Main,              // frmMain
  Document,          // frmDocument
  FolderFinder,      // findfolder
  AudioCd,           // addaudio
  ValuePicker,       // pickvals
  MissingMedium,     // ZUVPlay02
  RenamerOptions,    // Quillset Form1
  RenamerCounter,    // Quillset Form5
  Settings,          // options
  Search,            // searcher
  NameSelection,     // NameSelection
  FolderProperties,  // folderprops
  FileDialogHost,    // frmControls
  Export,            // export
  Import,            // import
  AddingWizard,      // cdwizard
  FileAddingList,    // insertlist
  StartWindow,       // Form1
  NewsBar,           // ZUVNews
};

struct FlatProfile {
  // Control type names that get a thin plain border ("TextBox", "ComboBox", ...).
  QStringList borderTypes;
  // List views get flat column dividers and a thin edge.
  bool listViews = false;
  // Only while the option FLATTENCONTROLS is on.
  bool onlyWithFlattenControls = false;
};
const FlatProfile& FlatProfileOf(FlatWindow window);

// The one call per window (see above). Returns the number of controls made
// flat (0 when the row depends on the option and it is off).
int Flattener(QWidget* window, FlatWindow which, bool flattenControls = true);
// The same walk with a profile of one's own (always runs).
int Flattener(QWidget* window, const FlatProfile& profile);

// The type name the walk sees for a control: the name given with
// SetControlType, else one derived from its Qt class: "TextBox" (line and
// text edits), "UpDown" (spin boxes), "ComboBox", "ListBox" (list views and
// widgets), "TreeView" (trees without a column header), "ListView" (tables,
// trees with a column header, the program's entry lists), "VScrollBar" and
// "HScrollBar" (scroll bars on their own); "" for anything else.
QString ControlTypeOf(const QWidget* control);
void SetControlType(QWidget* control, const QString& type);

// A flat push button (the FlatBttn of the windows) that still reads as a
// button: a thin frame that shows the keyboard focus, a face when the mouse
// is over it or it is pressed. Independent of the window's row. The caption
// stands in the middle, or at the left edge for a button that heads a pane.
// Every flat push button of the program is made here.
void MakeFlatButton(QPushButton* button, Qt::Alignment caption = Qt::AlignHCenter);
// True for a button made by MakeFlatButton.
bool HasFlatButtonLook(const QWidget* button);

// True once the walk has given the control its flat border (or, for a list
// view, its flat header).
bool IsFlattened(const QWidget* control);

// An error of the flat look: number, source and description.
struct FlatError {
  int number = 0;
  QString source;
  QString description;
};
// Error 26020: the list given to FlatListHeader::Attach has no column header.
FlatError NoHeaderError();

// The flat header of one list view.
class FlatListHeader {
 public:
  FlatListHeader() = default;
  ~FlatListHeader();
  FlatListHeader(const FlatListHeader&) = delete;
  FlatListHeader& operator=(const FlatListHeader&) = delete;

  // Starts the flat dividers on the list's column header (or on the header
  // given itself). Detaches first. Without a header: false, error 26020 in
  // error, and the instance stays detached.
  bool Attach(QWidget* list, FlatError* error = nullptr);
  // Gives the header its own look back; nothing when detached.
  void Detach();
  QWidget* header() const { return header_; }
  bool attached() const { return header_ != nullptr; }

  // true: the list's sunken edge becomes a thin static edge; false: the
  // sunken edge comes back (the static one stays set, the sunken one wins).
  static void ThinBorder(QWidget* list, bool bState);
  // Flat scroll bars on the list (true) or the style's own (false).
  static void LVFlatScrollBars(QWidget* list, bool bValue);
  // The edge flags ThinBorder sets, for tests.
  static bool hasClientEdge(const QWidget* list);
  static bool hasStaticEdge(const QWidget* list);

 private:
  QPointer<QWidget> header_;
};

}  // namespace zuv
