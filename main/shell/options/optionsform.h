#pragma once
#include "settings/settings.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace zuv {

// The settings dialog's controls as plain values, with what its load, its
// click handlers and its "Ok" do to them. The window shows this state and
// hands every user change to it; tests drive it without a window.
class OptionsForm {
 public:
  // The check boxes, by what they switch.
  enum Box {
    IgnoreEmptyFiles,
    Renumber,
    ScanFileNames,
    ViewRenumbered,
    TagIcons,
    ExtensionIcons,
    FolderNames,
    TagOtherAudio,
    TitleFirst,
    ReadTags,
    Background,
    GridLines
  };
  static constexpr int kBoxCount = 12;

  // The case options top to bottom: control name, caption, case mode.
  struct CaseOption {
    const char* name;
    const char* caption;
    int value;
  };
  static const CaseOption kCaseOptions[5];
  static const QStringList& ListStyleItems();
  static const QStringList& AudioTypeItems();
  static QString DefaultScheme() { return QStringLiteral("$A - $S"); }

  // The state when the window is created: every box ticked but the tag and
  // extension icon boxes, "this folder only" and two digits chosen, no case
  // option, scheme "$A - $S".
  OptionsForm();

  bool checked(Box b) const { return boxes_[b]; }
  // Sets a box as a click or code does: when its value changes, its click
  // handler runs, and with it the interlocks.
  void setChecked(Box b, bool on);

  // updateEnabledBoxes: the boxes that depend on others, and what is enabled.
  void updateEnabledBoxes();
  // The three renumbering options and "view renumbered".
  bool renumberingEnabled() const { return renumberingEnabled_; }
  // The scheme frame, the scheme box, its legend and "title first".
  bool schemeEnabled() const { return schemeEnabled_; }

  // The case option group: the selected option's case mode, -1 for none.
  int caseMode = -1;
  // "... and all sub-folders" rather than "this folder only".
  bool subViewing = false;
  // The renumbering option: 1 two, 2 three, 3 four digits, 0 none.
  int renumberOption = 1;
  // Picking a renumbering option (a click, or the renumbering box's handler).
  void selectRenumberOption(int level) { renumberOption = level; }

  // The three drop-down lists: their items and their text ("" while none is
  // chosen). A text that is not an item cannot be set.
  QString listStyle;
  QStringList layoutItems;
  QString layout;
  QString audioType;
  bool setListStyle(const QString& text);
  bool setLayout(const QString& text);
  bool setAudioType(const QString& text);

  QString comment;
  QString scheme;   // the scheme box

  // settingsLoader: fills the controls from the settings file, the layout
  // list from the names of the column layouts. Returns the renumbering
  // level it derived (0 to 3).
  int settingsLoader(const IniFile& ini, const QStringList& layoutNames);

  // The scheme box loses the focus: upper-cased; an invalid scheme is
  // replaced by "$A - $S" and false comes back (the caller tells the user).
  bool checkScheme();
  static bool IsValidScheme(const QString& text);
  static QString IllegalSchemeTitle() { return QStringLiteral("Error!"); }
  static QString IllegalSchemeText();
  // The comment box loses the focus: blanks at both ends go.
  void trimComment();

  // What "Ok" writes, key by key in the order of applyChanges. Values never
  // hold control characters.
  QList<QPair<QString, IniValue>> valuesToWrite() const;
  // The renumbering level "Ok" writes and stores.
  int renumberingLevel() const;

  // A yes/no key's text for a box ("YES" ticked, else "NO").
  static QString YesNoOf(bool ticked) { return ticked ? QStringLiteral("YES") : QStringLiteral("NO"); }
  // The case option a stored PUBCASEMODE selects (-1 for none): a number,
  // rounded half to even, from 0 to 4.
  static int CaseModeOf(const IniValue& stored);
  // The renumbering level of a stored RENUMBERINGLEVEL: its leading number
  // rounded half to even; outside 0 to 3 it is 1.
  static int RenumberingLevelOf(const IniValue& stored);

 private:
  void clicked(Box b);
  bool boxes_[kBoxCount];
  bool renumberingEnabled_ = true;
  bool schemeEnabled_ = true;
};

}  // namespace zuv
