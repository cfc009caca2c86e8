#pragma once
#include "renameengine.h"

#include "settings/settings.h"

#include <QString>

namespace quillset {

// quilcfg.ini (and its scratch copy zuvini.tmp) in the renamer's folder.
zuv::IniFile QuillsetIniFile(const QString& renamerFolder);

// The settings of the options window, as quilcfg.ini keeps them. Check box
// values are 0 (off), 1 (on) or 2 (greyed, counts as off).
struct QuillsetSettings {
  int renumbering = 2;
  QString scheme = QStringLiteral("$N $A - $S");
  int option1 = 0;   // Also Rename non-audio-files
  int option2 = 1;   // remove useless dashes
  int option5 = 1;   // remove useless spaces
  int option6 = 1;   // remove empty () and []
  int option7 = 1;   // handle "_" as spaces
  int option8 = 1;   // Track#-renumbering
  int option9 = 1;   // ID3-(Re-)Tag All MP3s
  int option10 = 1;  // Mass-Rename Files
  int option11 = 1;  // no "_" in filename
  qint64 startstep = 0;
  qint64 stepsize = 1;
  int option4 = 1;   // Tag Artist
  int option12 = 1;  // Tag Album
  int option13 = 1;  // Tag Track-Title
  int option14 = 1;  // Tag Genre
  int option15 = 1;  // Tag Year
  int option16 = 1;  // Tag Comment
  int option17 = 1;  // Also overwrite old-tags if new tag is an empty string
  int option19 = 0;  // Leave entire ID3 header untouched
  int capitals = 2;  // 0..4; any other value selects no button (mode 0)

  // Every key with its default; a value that its control cannot take counts
  // as missing.
  static QuillsetSettings Load(const zuv::IniFile& ini);
  // Writes every key (each write rewrites the file in one step). Stops at the
  // first failure; error says why.
  bool Save(const zuv::IniFile& ini, QString* error = nullptr) const;

  // The run's options from these settings.
  RenamerOptions toOptions() const;
};

// Normalises a field of the step-variable dialog as it is left: its number
// rounded to a whole number, never negative; a value beyond the signed
// 32-bit range gives the fallback ("0" for the start, "1" for the step).
QString NormalizeStepField(const QString& text, const QString& fallback);

}  // namespace quillset
