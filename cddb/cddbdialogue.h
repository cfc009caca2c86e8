#pragma once
#include "tunefetch_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tunefetch {

// The CDDB dialogue with one server, without the socket: bytes go in as they
// arrive, commands and results come out through the callbacks. A reply is
// handled once it is complete: a status line once its line end is there, a
// list or an entry once its terminating "." line is there, however the bytes
// were split on the way.
//
//   hello      -> banner and "200 Hello and welcome ..."  -> query
//   query      -> 200 (exact match), 211/210 (first of the list), 202, error
//   CDDB READ  -> 210 entry ... "."                        -> QUIT
class TUNEFETCH_EXPORT CddbDialogue {
 public:
  enum class Outcome {
    Done,          // disc info and titles delivered
    NoMatch,       // 202, an empty match list, or 401 on reading
    ServerError,   // another 4xx or 5xx answer
    Garbage,       // a line that is no CDDB answer where one was due
    TooMuchData,   // a reply larger than any disc entry
    BadCategory,   // a category that is not one plain word
    ClosedEarly,   // the server closed before the dialogue ended
  };

  struct Callbacks {
    // A command line, CR LF included.
    std::function<void(const QByteArray& line)> send;
    // The disc's artist, title and category; the category left here is the
    // one that is read. Given again before the titles when the entry's own
    // disc title says more than the query answer did.
    std::function<void(QString& artist, QString& title, QString& category)> discInfo;
    // One track title of the entry (its continued lines joined); the next
    // number counts on from the one left here.
    std::function<void(qint16& number, QString& title)> track;
    // The dialogue is over; message is empty for Done.
    std::function<void(Outcome outcome, const QString& message)> finished;
  };

  // The largest reply taken (the biggest real entries are far below).
  static constexpr qsizetype kMaxReplyBytes = 1 << 20;
  // Title lines beyond this are not reported.
  static constexpr int kMaxTitleLines = 999;

  CddbDialogue(QString discId, QString queryLine, Callbacks callbacks);

  // "CDDB HELLO <user> <host> TunefetchControl 1.0" CR LF, sent once the
  // connection stands.
  static QByteArray HelloCommand(const QString& user, const QString& host);

  // Bytes from the server, in the order they came.
  void feed(QByteArrayView bytes);
  // The server closed the connection: a last line without its line end still
  // counts; a dialogue that is not over ends as ClosedEarly.
  void endOfStream();

  bool isFinished() const { return phase_ == Phase::Finished; }
  // Handled replies so far; it grows whenever the dialogue moves on.
  int repliesHandled() const { return replies_; }

 private:
  enum class Phase { Hello, Query, QueryList, Read, ReadBody, Finished };
  void handleLine(const QByteArray& line);
  void matched(const QString& category, const QString& discId, const QString& discTitle);
  void deliverEntry();
  void finish(Outcome outcome, const QString& message, bool quit);
  void failGarbage(const QByteArray& line);

  QString discId_;
  QString queryLine_;
  Callbacks cb_;
  Phase phase_ = Phase::Hello;
  bool bannerSeen_ = false;
  bool ignoreBody_ = false;
  bool listTaken_ = false;
  QString listCategory_, listDiscId_, listTitle_;
  QString readDiscId_, readCategory_;
  // The disc info given so far (the entry's own disc title may say more).
  QString shownArtist_, shownTitle_;
  QByteArray pending_;
  qsizetype scanFrom_ = 0;
  QList<QByteArray> body_;
  qsizetype bodyBytes_ = 0;
  int replies_ = 0;
};

// A sentence for the user about how a dialogue ended ("" for Done).
TUNEFETCH_EXPORT QString OutcomeText(CddbDialogue::Outcome outcome);

// The disc title split into artist and title at the first " / " (everything
// after it is the title); without a separator it is all artist. Both cleaned.
TUNEFETCH_EXPORT void SplitDiscTitle(const QString& discTitle, QString* artist, QString* title);

// What a CDDB entry (the lines of a read answer) says: the disc title and the
// track titles in the order of their first line. A value too long for one
// line goes on in further lines of the same key ("TTITLE3=...", "TTITLE3=..."),
// which are joined; only "DTITLE" and "TTITLE<n>" lines count here (not EXTD,
// EXTT<n>, PLAYORDER or a comment that quotes one).
struct CddbEntry {
  bool hasDiscTitle = false;
  QString discTitle;         // decoded, not cleaned
  QStringList trackTitles;   // cleaned
};
TUNEFETCH_EXPORT CddbEntry ParseCddbEntry(const QList<QByteArray>& lines);

}  // namespace tunefetch
