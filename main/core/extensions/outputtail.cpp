/*
 * Keeps the last bytes of a growing stream and turns them into a short text for display. append
 * only trims raw bytes and notes whether the cut fell inside a line; text decodes and cleans on
 * demand, so a character split between two append calls is whole again by then.
 */
#include "extensions/outputtail.h"

#include "text/text.h"

#include <QStringList>

namespace zuv {

void OutputTail::append(QByteArrayView bytes) {
  total_ += bytes.size();
  if (bytes.size() >= limit_) {
    const qsizetype drop = bytes.size() - limit_;
    // With a limit of 4, "ab\ncdef" loses three bytes; the last of them is the line feed, so
    // "cdef" counts as a whole line.
    if (drop > 0) firstLineCut_ = bytes[drop - 1] != '\n';
    else if (!kept_.isEmpty()) firstLineCut_ = kept_.back() != '\n';
    kept_ = bytes.last(limit_).toByteArray();
    return;
  }
  kept_.append(bytes);
  if (kept_.size() > limit_) {
    const qsizetype drop = kept_.size() - limit_;
    firstLineCut_ = kept_[drop - 1] != '\n';
    kept_.remove(0, drop);
  }
}

QString OutputTail::text() const {
  QByteArrayView v(kept_);
  // The first kept line lost its beginning: it is left out.
  if (firstLineCut_) {
    const qsizetype lf = v.indexOf('\n');
    v = lf < 0 ? QByteArrayView() : v.sliced(lf + 1);
  }
  QStringList lines;
  for (const QByteArray& raw : v.toByteArray().split('\n')) {
    QString line = DecodeLine(raw);
    QString clean;
    clean.reserve(line.size());
    for (QChar c : line)
      if (c.unicode() >= 32 && c.unicode() != 127 && c.category() != QChar::Other_Control) clean += c;
    clean = clean.trimmed();
    if (clean.size() > kShownWidth) clean = clean.left(kShownWidth - 3) + QStringLiteral("...");
    if (!clean.isEmpty()) lines << clean;
  }
  if (lines.size() > kShownLines) lines = lines.mid(lines.size() - kShownLines);
  return lines.join(u'\r');
}

}  // namespace zuv
