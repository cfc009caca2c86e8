#pragma once
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

namespace zuv {

// A settings value: a number or a text, as the settings file's number rule
// decides when it is read.
class IniValue {
 public:
  IniValue() = default;
  IniValue(double number) : isNumber_(true), number_(number) {}  // NOLINT: implicit on purpose
  IniValue(int number) : isNumber_(true), number_(number) {}     // NOLINT
  IniValue(const QString& text) : text_(text) {}                 // NOLINT
  IniValue(const char* text) : text_(QString::fromUtf8(text)) {} // NOLINT

  bool isNumber() const { return isNumber_; }
  double number() const { return number_; }
  // The value as text: a number becomes its shortest decimal text.
  QString toString() const;
  // The value as a whole number: a number rounds half to even, a text is read
  // by the number rule and then rounded.
  qint64 toInt() const;
  // A yes/no option is on exactly when the stored text is "YES".
  bool isYes() const { return !isNumber_ && text_ == QLatin1String("YES"); }
  bool operator==(const IniValue& o) const {
    return isNumber_ == o.isNumber_ && (isNumber_ ? number_ == o.number_ : text_ == o.text_);
  }

 private:
  bool isNumber_ = false;
  double number_ = 0;
  QString text_;
};

// Reads and writes single keys of a settings file in the format of zuv.ini:
// "KEY=value" lines ending CR LF, keys upper-cased, the first match read, every
// match replaced. Files: the settings file and the scratch file a write goes
// through (zuvini.tmp for zuv.ini), both in the same folder; a finished write
// leaves no scratch file.
class IniFile {
 public:
  IniFile(QString path, QString scratchPath);
  // zuv.ini and zuvini.tmp in the given program folder.
  static IniFile forProgramFolder(const QString& programFolder);

  const QString& path() const { return path_; }
  const QString& scratchPath() const { return scratch_; }

  // The stored value, or the default when the key is missing or empty. A
  // missing file is created empty. On a read failure the default comes back
  // and error (when given) says why.
  IniValue ReadIni(const QString& key, const IniValue& def, QString* error = nullptr) const;
  // Replaces every line of the key (or appends one). The whole new content is
  // written to the scratch file and then put in place of the settings file in
  // one step; on failure the old file stays and false comes back.
  bool WriteIni(const QString& key, const IniValue& value, QString* error = nullptr) const;
  // Several keys in one rewrite, as WriteIni does each of them: either every
  // key is written or, on failure, none (the old file stays).
  bool WriteIniKeys(const QList<QPair<QString, IniValue>>& values, QString* error = nullptr) const;

 private:
  bool replaceWith(QByteArrayView content, QString* error) const;
  QString path_;
  QString scratch_;
};

// The number rule of the settings file: a value reads as a number only when it
// begins with a non-zero number whose shortest decimal text is exactly as long
// as the trimmed value; otherwise it stays text.
IniValue ApplyNumberRule(const QString& value);

}  // namespace zuv
