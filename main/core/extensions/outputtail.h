#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zuv {

// What an extension writes to its stdout and stderr is read and dropped,
// never passed on to the program's own: only the last few kilobytes are kept,
// for the message about a program that ended abnormally.
class OutputTail {
 public:
  static constexpr qsizetype kDefaultLimit = 2048;
  // What text() gives at most, so that a message showing it fits a screen:
  // the last lines, each cut to a width ("..." at the cut).
  static constexpr int kShownLines = 10;
  static constexpr int kShownWidth = 160;
  explicit OutputTail(qsizetype limit = kDefaultLimit) : limit_(limit) {}

  void append(QByteArrayView bytes);
  qint64 total() const { return total_; }
  // The kept bytes as text: whole lines only (a line cut by the limit is
  // dropped), control characters other than the line ends removed, blank
  // lines left out, at most the last kShownLines lines, each cut to
  // kShownWidth characters, joined by "\r". "" when nothing was written.
  QString text() const;

 private:
  qsizetype limit_;
  QByteArray kept_;
  qint64 total_ = 0;
  bool firstLineCut_ = false;  // bytes before kept_ ended inside its first line
};

}  // namespace zuv
