/*
 * Tests the CDDB dialogue and the disc ID reader with made-up input, needing neither a server nor
 * a drive. The dialogue run feeds the bytes as server replies and judges every callback by
 * counters of what has happened so far. The table run builds a table of contents from the bytes,
 * passes it through a fake reader, and checks the disc ID and query line against the reader's
 * error code.
 */
#include "harness_cddb.h"

#include "discidreader.h"
#include "cddbdialogue.h"
#include "cddbtext.h"

#include <memory>

namespace zuvfuzz {
namespace {

using namespace tunefetch;

// An empty text passes; control characters, DEL and anything longer than kMaxServerText do not.
bool clean(const QString& s) {
  if (s.size() > kMaxServerText) return false;
  for (QChar c : s)
    if (c.unicode() < 32 || c.unicode() == 127) return false;
  return true;
}

QString runDialogue(const QByteArray& data) {
  if (data.isEmpty()) return QString();
  const QString id = QStringLiteral("7a0b3c0d");
  QString broken;
  // These record how far the dialogue has come, as seen from outside; the callbacks use them to
  // tell whether a call is in turn.
  int finishes = 0, tracks = 0;
  bool readSent = false;
  CddbDialogue::Callbacks cb;
  cb.send = [&](const QByteArray& line) {
    if (finishes) broken = QStringLiteral("sent after the end");
    if (!line.endsWith("\r\n") || line.count('\n') != 1 || line.count('\r') != 1)
      broken = QStringLiteral("a command that is not one line");
    if (line.startsWith("CDDB READ ")) {
      readSent = true;
      const QList<QByteArray> words = line.trimmed().split(' ');
      // The four words are CDDB, READ, the category and the disc ID.
      if (words.size() != 4 || !IsUsableCategory(QString::fromLatin1(words[2])) || !IsDiscId(QString::fromLatin1(words[3])))
        broken = QStringLiteral("a read command with an unusable category or disc ID");
    }
  };
  int infos = 0;
  cb.discInfo = [&](QString& a, QString& t, QString& c) {
    // Once before the read; once more after it (the entry's own disc title),
    // before any title.
    if (finishes || tracks > 0 || (readSent && infos != 1) || infos >= 2)
      broken = QStringLiteral("disc info out of turn");
    ++infos;
    if (!clean(a) || !clean(t) || !IsUsableCategory(c)) broken = QStringLiteral("uncleaned disc info");
  };
  cb.track = [&](qint16& n, QString& t) {
    if (finishes || !readSent) broken = QStringLiteral("track out of turn");
    // Compared before counting, so the first title must be number 1.
    if (n != tracks + 1) broken = QStringLiteral("track numbers do not count up");
    ++tracks;
    if (!clean(t)) broken = QStringLiteral("uncleaned track title");
  };
  cb.finished = [&](CddbDialogue::Outcome, const QString& m) {
    ++finishes;
    // Only a line feed is allowed among the control characters, so a message may have several
    // lines.
    for (QChar c : m)
      if (c.unicode() < 32 && c != u'\n') broken = QStringLiteral("control character in a message");
  };
  // The callbacks refer to the locals above, which must therefore be declared before the dialogue
  // to outlive it.
  CddbDialogue d(id, QStringLiteral("cddb query 7a0b3c0d 1 150 60"), std::move(cb));
  // Piece sizes cycle through the first byte's bits.
  const int sizes[] = {1, 2, 3, 7, 64, 1 << 12};
  const unsigned char seed = static_cast<unsigned char>(data[0]);
  qsizetype pos = 1;
  int i = 0;
  while (pos < data.size() && broken.isEmpty()) {
    // With a first byte of 4 the pieces are 64, 4096, 1, 2, 3 and 7 bytes, then 64 again.
    const qsizetype n = sizes[(seed + i++) % 6];
    d.feed(QByteArrayView(data).sliced(pos, qMin(n, data.size() - pos)));
    pos += n;
  }
  // Called even if the dialogue has already finished by itself; the total must still be exactly
  // one finish.
  d.endOfStream();
  if (!broken.isEmpty()) return broken;
  if (finishes != 1) return QStringLiteral("the dialogue ended %1 times").arg(finishes);
  if (tracks > CddbDialogue::kMaxTitleLines) return QStringLiteral("too many tracks reported");
  return QString();
}

QString runToc(const QByteArray& data) {
  TocReadResult r;
  r.headerRead = true;
  // The range of 0 to 103 goes beyond the 99 tracks a CD can have, so counts that must be refused
  // occur too.
  const int n = data.size() > 1 ? static_cast<unsigned char>(data[1]) % 104 : 0;
  r.toc.trackCount = n;
  // Seconds reach 63 and frames 79, a little past the valid 59 and 74, so bad times turn up among
  // mostly good ones. Where the input has run out, the time keeps its default.
  auto msfAt = [&](qsizetype p) {
    Msf m;
    if (p + 2 < data.size()) {
      m.minutes = static_cast<unsigned char>(data[p]);
      m.seconds = static_cast<unsigned char>(data[p + 1]) % 64;
      m.frames = static_cast<unsigned char>(data[p + 2]) % 80;
    }
    return m;
  };
  qsizetype p = 2;
  for (int i = 0; i < n; ++i, p += 3) {
    r.toc.starts.append(msfAt(p));
    r.toc.dataTracks.append(false);
  }
  r.toc.leadOut = msfAt(p);
  // The table is complete only if the lead-out's three bytes are there. Two tracks need 11 bytes:
  // two in front, six for the starts and three for the lead-out.
  r.toc.complete = p + 2 < data.size();
  if (!r.toc.complete) r.error = CdError::ReadFailed;

  DiscIdReader cd(std::make_shared<FakeTocReader>(r));
  cd.Init(QStringLiteral("/dev/sr0"));
  const QString id = cd.DiscID();
  const std::optional<QString> q = cd.QueryString();
  if (cd.ErrorCode() == 0) {
    if (CheckTableOfContents(r.toc) != CdError::None) return QStringLiteral("a bad table was taken");
    if (!IsDiscId(id) || id != id.toLower()) return QStringLiteral("disc ID not 8 lower-case hex digits: ") + id;
    if (!q) return QStringLiteral("no query for a good table");
    const QStringList words = q->split(u' ');
    // Besides one word per track there are five: cddb, query, the disc ID, the track count and the
    // final number. One track gives six words, as in the query used by runDialogue.
    if (words.size() != n + 5 || words[2] != id || words[3] != QString::number(n))
      return QStringLiteral("query line of the wrong shape: ") + *q;
    for (int i = 4; i < words.size(); ++i) {
      bool ok = false;
      // toLongLong returns 0 for text that is no number, so ok has to be tested as well as the
      // sign.
      if (words[i].toLongLong(&ok) < 0 || !ok) return QStringLiteral("query line with a bad number: ") + *q;
    }
  } else {
    if (id != QLatin1String("(unavailable)")) return QStringLiteral("disc ID after a failed read");
    // After an error a query line is tolerated for ReadFailed only.
    if (q && cd.ErrorCode() != qint32(CdError::ReadFailed)) return QStringLiteral("query after a failed read");
  }
  return QString();
}

}  // namespace

// The empty check comes first because the choice reads the first byte.
QString RunCddbInput(const QByteArray& data) {
  if (data.isEmpty()) return QString();
  return (static_cast<unsigned char>(data[0]) & 1) ? runToc(data) : runDialogue(data);
}

}  // namespace zuvfuzz
