#pragma once
// Opening a file or an address with the desktop never fails without a word:
// what was refused or could not be handed on, and why, told once per attempt.
// The windows hand in the desktop's opener; the decisions and texts are here.
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace zuv {

// Hands a URL to the desktop's handler; false when it could not be handed on
// (no launcher, or it could not be started).
using UrlOpener = std::function<bool(const QUrl&)>;

// Why an address is not opened at all: "" for an http or https address with
// a host.
QString WebAddressRefusal(const QString& address);
// Why a local file that the desktop did not take could not be opened.
QString LocalFileFailure(const QString& path);

// One attempt to open a web address: the message to show when it was refused
// or the desktop could not take it, "" when it went to the desktop.
QString OpenWebAddressAttempt(const QString& address, const UrlOpener& opener);

// The messages' title and texts.
inline constexpr const char* kCannotOpenTitle = "Cannot Open";
QString CannotOpenAddressText(const QString& address, const QString& why);
QString CannotOpenFileText(const QString& path, const QString& why);

// The files a run of openings (Execute on many entries) could not open: one
// message at the end names them, however many there were.
class OpenFailureList {
 public:
  // Lines named in the message; the rest are counted.
  static constexpr int kNamedLimit = 10;

  void add(const QString& path, const QString& why) { failures_.append({path, why}); }
  bool isEmpty() const { return failures_.isEmpty(); }
  qsizetype size() const { return failures_.size(); }
  void clear() { failures_.clear(); }
  // "" when nothing failed.
  QString message() const;

 private:
  struct Failure {
    QString path, why;
  };
  QList<Failure> failures_;
};

}  // namespace zuv
