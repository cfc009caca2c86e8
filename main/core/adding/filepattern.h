#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace zuv {

// The file walker's pattern: one or more wildcard patterns separated by ";"
// ("*.mp3;*.wav"). "*" stands for any run of characters, "?" for one; names
// match without regard to case, and a pattern ending in ".*" also matches names
// without a dot, so "*.*" takes every file.
class FilePattern {
 public:
  // Every file.
  FilePattern();
  // The pattern, or nothing when the walker cannot use it: no pattern at all,
  // or a path separator, drive colon, quote, "<", ">", "|" or a control
  // character in it.
  static std::optional<FilePattern> parse(const QString& text);

  bool matches(const QString& fileName) const;
  bool matchesAll() const { return all_; }
  const QString& text() const { return text_; }

 private:
  QString text_;
  QStringList parts_;  // case-folded, trimmed
  bool all_ = true;
};

}  // namespace zuv
