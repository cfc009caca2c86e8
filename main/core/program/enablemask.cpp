#include "program/enablemask.h"

#include <QString>

namespace zuv {

MaskVerdict EvaluateEnableMask(QStringView tag, const SelectionState& state, bool quicklist) {
  const QString mask = tag.left(4).toString().toLower();
  if (quicklist && mask.contains(u'f')) return MaskVerdict::Unchanged;
  if (mask == QLatin1String("xxxx")) return MaskVerdict::Enable;
  // A tag shorter than four characters has empty positions, which are not "x"
  // and so still count as needed.
  int need = 0;
  for (int i = 0; i < 4; ++i) {
    if (i >= mask.size() || mask.at(i) != u'x') ++need;
  }
  if (need == 0) need = 1;
  int found = 0;
  for (const QChar letter : state) {
    if (letter.isNull()) continue;
    if (mask.contains(letter.toLower())) ++found;
  }
  return found >= need ? MaskVerdict::Enable : MaskVerdict::Disable;
}

QString TagCommand(QStringView tag) {
  if (tag.size() <= 5) return QString();
  return tag.mid(5).toString().toLower();
}

}  // namespace zuv
