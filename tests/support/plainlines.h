#pragma once
// The plain reference for line splitting that the splitter's tests compare
// every reader with: one byte at a time, no buffers, no blocks.
#include <QByteArray>

#include <algorithm>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace zuvtest {

struct PlainLine {
  QByteArray bytes;  // what a reader with the cap holds of it
  qint64 at = 0, length = 0, next = 0;
  bool operator==(const PlainLine& o) const {
    return bytes == o.bytes && at == o.at && length == o.length && next == o.next;
  }
};

inline std::ostream& operator<<(std::ostream& os, const PlainLine& l) {
  return os << "{\"" << l.bytes.toPercentEncoding().toStdString() << "\" at " << l.at << " length " << l.length
            << " next " << l.next << "}";
}

// CR LF, LF and a lone CR end a line; a reader with a cap holds at most
// that much of one.
inline std::vector<PlainLine> PlainLines(const QByteArray& d,
                                         qint64 cap = std::numeric_limits<qint64>::max()) {
  std::vector<PlainLine> out;
  const qint64 n = d.size();
  for (qint64 i = 0; i < n;) {
    qint64 j = i;
    while (j < n && d[j] != '\r' && d[j] != '\n') ++j;
    qint64 next = j;
    if (j < n) next = d[j] == '\r' && j + 1 < n && d[j + 1] == '\n' ? j + 2 : j + 1;
    out.push_back({d.mid(i, std::min(j - i, cap)), i, j - i, next});
    i = next;
  }
  return out;
}

// Bytes for a test's messages.
inline std::string Shown(const QByteArray& d) { return d.toPercentEncoding().toStdString(); }

// Every kind of line end (CR LF, LF, a lone CR, one torn by a block end at
// some read size, none at the end), empty lines, NUL bytes, lines of a few
// lengths; then random bytes of the characters that matter.
inline std::vector<QByteArray> LineEndSamples(int randomOnes = 120) {
  std::vector<QByteArray> in = {
      QByteArray(),
      "a\r\nbc\r\n",
      "a\nbc\n",
      "a\rbc\r",
      "abc\r\ndef\r\nghi",
      "no end",
      "\r\n\r\n\n\r\r\n\n",
      "\n\r",
      "\r", "\n", "\r\n", "\r\r\n\n",
      QByteArray("a\0b\r\n\0\0\n\0", 9),
      "x\r\r\ry\n\n\nz",
      "abcdefgh\r\nijklmnopq\nrs\rtuvwxyz0123\r\n",
      QByteArray(40, 'L') + "\r\n" + QByteArray(17, 'M') + "\r" + QByteArray(33, 'N'),
  };
  std::mt19937 rng(7);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\0'};
  for (int i = 0; i < randomOnes; ++i) {
    QByteArray d(int(rng() % 48), Qt::Uninitialized);
    for (char& c : d) c = alphabet[rng() % 5];
    in.push_back(d);
  }
  return in;
}

}  // namespace zuvtest
