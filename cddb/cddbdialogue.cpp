/*
 * Turns a server's byte stream into one disc lookup. feed() cuts the bytes into lines and
 * handleLine() reads each by the current phase_, from greeting through query and optional match
 * list to the entry, whose lines are collected and handed to deliverEntry(). Commands, titles and
 * the result leave through the callbacks, and since a handler may end the dialogue, phase_ is
 * looked at again after discInfo and track. Every ending passes finish(), which reports once. The
 * free functions split and decode the text of lines and entries.
 */
#include "cddbdialogue.h"

#include "cddbtext.h"

#include <QHash>

namespace tunefetch {
namespace {

// The three-digit code at the start of a reply line, or -1.
int statusCode(QByteArrayView line) {
  if (line.size() < 3) return -1;
  for (int i = 0; i < 3; ++i)
    if (line[i] < '0' || line[i] > '9') return -1;
  // The code must stand alone or be followed by a blank or hyphen: "210 found" and "210" give 210,
  // "2101" gives -1.
  if (line.size() > 3 && line[3] != ' ' && line[3] != '-') return -1;
  return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

// "<category> <discid> <rest>" split at single blanks; false without the
// first two words.
bool splitMatch(const QString& text, QString& category, QString& discId, QString& rest) {
  const qsizetype a = text.indexOf(u' ');
  // For "rock 7a0b1c0d Abba / Gold" a is 4 and b is 13, which leaves "Abba / Gold" as the rest. A
  // leading blank or a second blank after the category fails; a missing rest does not.
  if (a <= 0) return false;
  category = text.left(a);
  const qsizetype b = text.indexOf(u' ', a + 1);
  discId = b < 0 ? text.mid(a + 1) : text.mid(a + 1, b - a - 1);
  rest = b < 0 ? QString() : text.mid(b + 1);
  return !discId.isEmpty();
}

// What follows the code of a status line ("200 rock ..." -> "rock ...").
QString afterCode(const QByteArray& line) { return DecodeServerLine(QByteArrayView(line).sliced(qMin<qsizetype>(4, line.size()))); }

QString shown(const QByteArray& line, int max) {
  QString s = CleanServerText(DecodeServerLine(line));
  if (s.size() > max) s = s.left(max) + QStringLiteral("...");
  return s;
}

}  // namespace

QString OutcomeText(CddbDialogue::Outcome outcome) {
  switch (outcome) {
    case CddbDialogue::Outcome::Done: return QString();
    case CddbDialogue::Outcome::NoMatch: return QStringLiteral("The CDDB server does not know this CD.");
    case CddbDialogue::Outcome::ServerError: return QStringLiteral("The CDDB server reported an error.");
    case CddbDialogue::Outcome::Garbage:
      return QStringLiteral("The CDDB server sent an answer that is not part of the CDDB dialogue.");
    case CddbDialogue::Outcome::TooMuchData:
      return QStringLiteral("The CDDB server sent more data than a CD entry can hold.");
    case CddbDialogue::Outcome::BadCategory: return QStringLiteral("The CDDB server named an unusable category.");
    case CddbDialogue::Outcome::ClosedEarly:
      return QStringLiteral("The CDDB server closed the connection before the lookup was complete.");
  }
  return QString();
}

CddbDialogue::CddbDialogue(QString discId, QString queryLine, Callbacks callbacks)
    : discId_(std::move(discId)), queryLine_(std::move(queryLine)), cb_(std::move(callbacks)) {}

QByteArray CddbDialogue::HelloCommand(const QString& user, const QString& host) {
  return "CDDB HELLO " + HelloField(user).toLatin1() + ' ' + HelloField(host).toLatin1() +
         " TunefetchControl 1.0\r\n";
}

void CddbDialogue::feed(QByteArrayView bytes) {
  if (phase_ == Phase::Finished || bytes.isEmpty()) return;
  pending_.append(bytes);
  qsizetype start = 0;
  for (;;) {
    // Bytes already searched are not searched again: after "200 O" without a line end scanFrom_ is
    // 5, and when "K" and the line end follow, the search goes on there while the line still
    // begins at start, 0.
    const qsizetype lf = pending_.indexOf('\n', qMax(start, scanFrom_));
    if (lf < 0) break;
    qsizetype end = lf;
    if (end > start && pending_.at(end - 1) == '\r') --end;
    const QByteArray line = pending_.mid(start, end - start);
    start = lf + 1;
    scanFrom_ = start;
    handleLine(line);
    if (phase_ == Phase::Finished) {
      pending_.clear();
      return;
    }
  }
  pending_.remove(0, start);
  scanFrom_ = pending_.size();
  // The unfinished line counts together with the stored body, so a server that never ends its line
  // is stopped too. Exactly kMaxReplyBytes still passes.
  if (pending_.size() + bodyBytes_ > kMaxReplyBytes) finish(Outcome::TooMuchData, OutcomeText(Outcome::TooMuchData), false);
}

void CddbDialogue::endOfStream() {
  if (phase_ == Phase::Finished) return;
  if (!pending_.isEmpty()) {
    // Moved out first, because handling the line can reach finish(), which clears pending_.
    QByteArray last = std::move(pending_);
    pending_.clear();
    scanFrom_ = 0;
    if (last.endsWith('\r')) last.chop(1);
    // A final "." in Phase::ReadBody still delivers the entry, and the dialogue then ends as Done
    // instead of ClosedEarly.
    handleLine(last);
  }
  if (phase_ != Phase::Finished) finish(Outcome::ClosedEarly, OutcomeText(Outcome::ClosedEarly), false);
}

void CddbDialogue::failGarbage(const QByteArray& line) {
  finish(Outcome::Garbage, OutcomeText(Outcome::Garbage) + QStringLiteral("\n\n") + shown(line, 80), false);
}

void CddbDialogue::handleLine(const QByteArray& line) {
  switch (phase_) {
    case Phase::Hello: {
      const int code = statusCode(line);
      // Two 2xx replies are needed unless the first already contains the welcome text: "201 ready"
      // only sets bannerSeen_, and the next one sends the query.
      if (code >= 200 && code < 300) {
        ++replies_;
        // The server's banner comes first; the answer to our hello follows.
        if (bannerSeen_ || line.contains("Hello and welcome")) {
          phase_ = Phase::Query;
          if (cb_.send) cb_.send(queryLine_.toLatin1() + "\r\n");
        } else {
          bannerSeen_ = true;
        }
      } else if (code >= 400 && code < 600) {
        finish(Outcome::ServerError, OutcomeText(Outcome::ServerError) + QStringLiteral("\n\n") + shown(line, 200), false);
      } else {
        failGarbage(line);
      }
      return;
    }
    case Phase::Query: {
      const int code = statusCode(line);
      if (code == 200) {
        QString category, id, rest;
        if (!splitMatch(afterCode(line), category, id, rest)) return failGarbage(line);
        // An answer about another disc is not ours.
        if (id.compare(discId_, Qt::CaseInsensitive) != 0) return;
        // Only an accepted answer counts. The skipped one above leaves replies_ as it was, so CDDB
        // does not restart its timer for it.
        ++replies_;
        matched(category, id, rest);
      } else if (code == 210 || code == 211) {
        ++replies_;
        phase_ = Phase::QueryList;
        listTaken_ = false;
      } else if (code == 202) {
        finish(Outcome::NoMatch, OutcomeText(Outcome::NoMatch), true);
      } else if (code >= 400 && code < 600) {
        finish(Outcome::ServerError, OutcomeText(Outcome::ServerError) + QStringLiteral("\n\n") + shown(line, 200), true);
      } else {
        failGarbage(line);
      }
      return;
    }
    case Phase::QueryList: {
      if (line == ".") {
        if (!listTaken_) return finish(Outcome::NoMatch, OutcomeText(Outcome::NoMatch), true);
        ++replies_;
        // An inexact match carries its own disc ID, so the read asks for the listed one and not
        // for discId_.
        return matched(listCategory_, listDiscId_, listTitle_);
      }
      bodyBytes_ += line.size();
      if (bodyBytes_ > kMaxReplyBytes) return finish(Outcome::TooMuchData, OutcomeText(Outcome::TooMuchData), false);
      // Inexact matches: the first usable one is taken.
      QString category, id, rest;
      if (!listTaken_ && splitMatch(DecodeServerLine(line), category, id, rest) && IsDiscId(id)) {
        listTaken_ = true;
        listCategory_ = category;
        listDiscId_ = id;
        listTitle_ = rest;
      }
      return;
    }
    case Phase::Read: {
      const int code = statusCode(line);
      if (code == 210) {
        QString category, id, rest;
        if (!splitMatch(afterCode(line), category, id, rest)) return failGarbage(line);
        ++replies_;
        // An entry for another disc is still read up to its "." line, or its lines would be taken
        // for status lines. Its bytes count against the limit but are not stored.
        ignoreBody_ = id.compare(readDiscId_, Qt::CaseInsensitive) != 0;
        phase_ = Phase::ReadBody;
        body_.clear();
        bodyBytes_ = 0;
      } else if (code == 401) {
        finish(Outcome::NoMatch, QStringLiteral("The CDDB server has no entry for this CD."), true);
      } else if (code >= 400 && code < 600) {
        finish(Outcome::ServerError, OutcomeText(Outcome::ServerError) + QStringLiteral("\n\n") + shown(line, 200), true);
      } else {
        failGarbage(line);
      }
      return;
    }
    case Phase::ReadBody: {
      if (line == ".") {
        if (ignoreBody_) {
          phase_ = Phase::Read;
          body_.clear();
          bodyBytes_ = 0;
          return;
        }
        ++replies_;
        return deliverEntry();
      }
      // The 2 stands for the line end that feed() cut off: 10 characters count as 12, and even
      // empty lines use up the limit.
      bodyBytes_ += line.size() + 2;
      if (bodyBytes_ > kMaxReplyBytes) return finish(Outcome::TooMuchData, OutcomeText(Outcome::TooMuchData), false);
      if (!ignoreBody_) body_.append(line);
      return;
    }
    case Phase::Finished: return;
  }
}

void CddbDialogue::matched(const QString& rawCategory, const QString& discId, const QString& discTitle) {
  QString category = CleanServerText(rawCategory);
  if (!IsUsableCategory(category))
    return finish(Outcome::BadCategory, OutcomeText(Outcome::BadCategory) + QStringLiteral("\n\n") + category, true);
  QString artist, title;
  SplitDiscTitle(discTitle, &artist, &title);
  readDiscId_ = discId.toLower();
  // Kept before the handler can change its arguments, so deliverEntry() compares the entry with
  // the server's words and not with edited ones.
  shownArtist_ = artist;
  shownTitle_ = title;
  if (cb_.discInfo) cb_.discInfo(artist, title, category);
  if (phase_ == Phase::Finished) return;
  // The handler may have put another category in place, and it becomes a word of the command
  // below, so it is checked a second time.
  if (!IsUsableCategory(category))
    return finish(Outcome::BadCategory, OutcomeText(Outcome::BadCategory) + QStringLiteral("\n\n") + CleanServerText(category), true);
  phase_ = Phase::Read;
  readCategory_ = category;
  if (cb_.send) cb_.send("CDDB READ " + category.toLatin1() + ' ' + readDiscId_.toLatin1() + "\r\n");
}

void CddbDialogue::deliverEntry() {
  const QList<QByteArray> body = std::move(body_);
  body_.clear();
  const CddbEntry e = ParseCddbEntry(body);
  // The entry's own disc title is the whole one (a query answer may say
  // less): when it differs, the disc info is given again. The category read
  // stays the one read.
  if (e.hasDiscTitle) {
    QString artist, title;
    SplitDiscTitle(e.discTitle, &artist, &title);
    if ((artist != shownArtist_ || title != shownTitle_) && cb_.discInfo) {
      shownArtist_ = artist;
      shownTitle_ = title;
      QString category = readCategory_;
      cb_.discInfo(artist, title, category);
      if (phase_ == Phase::Finished) return;
    }
  }
  qint16 counter = 0;
  int reported = 0;
  for (const QString& t : e.trackTitles) {
    // reported counts titles by itself because the handler may change number; past kMaxTitleLines
    // the rest is dropped and the lookup still ends as Done.
    if (++reported > kMaxTitleLines) break;
    QString title = t;
    qint16 number = qint16(counter + 1);
    if (cb_.track) cb_.track(number, title);
    if (phase_ == Phase::Finished) return;
    counter = number;
  }
  finish(Outcome::Done, QString(), true);
}

// "AC/DC / Live" is cut at 5: a slash without blanks does not separate, and the title starts 3
// further on, at 8.
void SplitDiscTitle(const QString& discTitle, QString* artist, QString* title) {
  // "artist / title": the artist ends at the first " / ", everything after
  // it is the title; without a separator it is all artist.
  const qsizetype cut = discTitle.indexOf(QStringLiteral(" / "));
  *artist = CleanServerText(cut < 0 ? discTitle : discTitle.left(cut));
  *title = cut < 0 ? QString() : CleanServerText(discTitle.mid(cut + 3));
}

CddbEntry ParseCddbEntry(const QList<QByteArray>& lines) {
  // A value too long for one line is continued in lines of the same key,
  // which are joined as they stand (before decoding, so that a character cut
  // between two lines is whole again). Comments begin with "#".
  CddbEntry e;
  QByteArray disc;
  QList<QByteArray> tracks;
  QHash<QByteArray, qsizetype> trackIndex;
  for (const QByteArray& line : lines) {
    if (line.startsWith('#')) continue;
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0) continue;
    const QByteArrayView key = QByteArrayView(line).first(eq);
    const QByteArrayView value = QByteArrayView(line).sliced(eq + 1);
    if (key == "DTITLE") {
      e.hasDiscTitle = true;
      disc += value;
      continue;
    }
    if (!key.startsWith("TTITLE") || key.size() == 6) continue;
    bool digits = true;
    for (char c : key.sliced(6)) digits = digits && c >= '0' && c <= '9';
    if (!digits) continue;
    const QByteArray k = key.toByteArray();
    auto it = trackIndex.constFind(k);
    // Tracks are kept by first appearance and not by their number: TTITLE0=Long, TTITLE1=B,
    // TTITLE0=er give "Longer" and "B". Keys compare as text, so TTITLE1 and TTITLE01 are two
    // tracks, and an empty value still takes a place.
    if (it == trackIndex.cend()) {
      it = trackIndex.insert(k, tracks.size());
      tracks.append(QByteArray());
    }
    tracks[it.value()] += value;
  }
  e.discTitle = DecodeServerLine(disc);
  for (const QByteArray& t : tracks) e.trackTitles << CleanServerText(DecodeServerLine(t));
  return e;
}

void CddbDialogue::finish(Outcome outcome, const QString& message, bool quit) {
  if (phase_ == Phase::Finished) return;
  // Set before the callbacks, so a call back into feed() or endOfStream() returns at once and
  // finished runs a single time.
  phase_ = Phase::Finished;
  pending_.clear();
  body_.clear();
  // QUIT has to go first: CDDB lets go of its socket in the finished handler, and later writes
  // would be dropped. After finished no member is touched, since a handler may start the next
  // lookup.
  if (quit && cb_.send) cb_.send("QUIT\r\n");
  if (cb_.finished) cb_.finished(outcome, message);
}

}  // namespace tunefetch
