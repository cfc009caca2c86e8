#pragma once
#include <QString>

namespace quillset {

// The switches that shape a name or a tag text, as the options window sets them.
struct CleanUpSwitches {
  int capitalsMode = 0;       // 0 unchanged, 1 first letter, 2 every word, 3 upper, 4 lower
  bool dashes = false;        // remove useless dashes
  bool spaces = false;        // remove useless spaces
  bool brackets = false;      // remove empty () and []
  bool underscoreIsBlank = false;
  bool noUnderscores = false; // "_" becomes a blank
};

// The capitals modes of the options window; the same rules as the catalog's
// case modes (a mode outside 0..4 leaves the text as it is).
QString ApplyCapitals(const QString& text, int mode, bool underscoreIsBlank);
// Runs of blanks shortened to one, spaces trimmed at both ends.
QString RemoveUselessSpaces(const QString& text, bool underscoreIsBlank);
// Dashes that separate nothing go, with the blanks that belonged to them.
QString RemoveUselessDashes(const QString& text, bool underscoreIsBlank);
QString TrimUnderscores(const QString& text);
// Bracket pairs holding only blanks go (an unclosed one at the end too).
QString RemoveEmptyBrackets(const QString& text, QChar open, QChar close, bool underscoreIsBlank);

// The fixed clean-up order for a new name or a tag text: dashes, spaces,
// empty brackets, underscores, then dashes and spaces once more; each step
// only when its switch is on. Capitals are not part of it.
QString CleanUpText(const QString& text, const CleanUpSwitches& s);

}  // namespace quillset
