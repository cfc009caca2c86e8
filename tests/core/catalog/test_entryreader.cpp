/*
 * Feeds hand-built catalogs to the entry line reader, from memory and from files, and checks which
 * lines come out and at which offsets. The bytes go through header, folder section and entry
 * section, and the header's number, not the folder text, sets where reading starts. A callback
 * gets one line at a time and can end the reading early. The last test holds the UTF-8 check
 * against Qt's own decoder.
 */
#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/entryreader.h"
#include "testsupport.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

using namespace zuv;
using namespace zuvtest;

namespace {

struct Seen {
  QList<QByteArray> lines;
  QList<qint64> offsets;
};

Seen Entries(const QByteArray& catalog, bool* ok = nullptr, QString* error = nullptr) {
  Seen s;
  const bool r = ForEachEntryLine(
      catalog,
      [&](QByteArrayView l, qint64 at) {
        // Copied out of the view, so the result does not depend on the reader's memory after the
        // callback returns.
        s.lines.append(l.toByteArray());
        s.offsets.append(at);
        return true;
      },
      error);
  if (ok) *ok = r;
  return s;
}

}  // namespace

TEST(EntryReader, LineEndsAndShortLines) {
  const QByteArray e1 = MakeEntry("00000001", {"a"}), e2 = MakeEntry("00000002", {"b"});
  const struct {
    const char* what;
    QByteArray section;  // after a folder section of one record
    QList<QByteArray> lines;
  } cases[] = {
      {"CR LF", e1 + "\r\n" + e2 + "\r\n", {e1, e2}},
      {"LF only", e1 + "\n" + e2 + "\n", {e1, e2}},
      {"CR only", e1 + "\r" + e2 + "\r", {e1, e2}},
      {"mixed", e1 + "\r" + e2 + "\n", {e1, e2}},
      {"no final line end", e1 + "\r\n" + e2, {e1, e2}},
      {"short and empty lines skipped", "\r\n1234567\r\n" + e1 + "\r\n\r\n" + e2 + "\r\n", {e1, e2}},
      {"an 8-byte line counts", QByteArray("00000001\r\n"), {"00000001"}},
      {"empty", QByteArray(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray folders = "A\\\r\nx)\r\n00000001\r\n\r\n";
    // The header counts from one: five header bytes plus the folder bytes, its empty line
    // included, plus 1 is the first entry's position.
    const QByteArray cat = EncodeCatalogHeader(kHeaderSize + folders.size() + 1) + folders + c.section;
    bool ok = false;
    const Seen s = Entries(cat, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(s.lines, c.lines);
    // Offsets count from the start of the catalog, header included, so cutting the line out again
    // must give the same bytes.
    for (int i = 0; i < s.lines.size(); ++i) EXPECT_EQ(cat.mid(s.offsets[i], s.lines[i].size()), s.lines[i]);
  }
}

TEST(EntryReader, HeaderDecidesWhereEntriesStart) {
  const QByteArray e1 = MakeEntry("00000001", {"a"});
  // The reader follows the header, also when it points past the folder end.
  const QByteArray folders = "A\\\r\nx)\r\n00000001\r\n\r\n";
  const QByteArray body = folders + e1 + "\r\n" + e1 + "\r\n";
  EXPECT_EQ(Entries(EncodeCatalogHeader(kHeaderSize + folders.size() + 1) + body).lines.size(), 2);
  // Skips the first entry and its CR LF: e1.size() + 2, plus 1 for counting from one.
  EXPECT_EQ(Entries(EncodeCatalogHeader(kHeaderSize + folders.size() + e1.size() + 3) + body).lines.size(), 1);
  EXPECT_EQ(Entries(EncodeCatalogHeader(99999999) + body).lines.size(), 0);

  const struct {
    const char* what;
    QByteArray bytes;
  } bad[] = {
      {"empty file", QByteArray()},
      {"four bytes", QByteArray("\x01\x00\x00\x08", 4)},
      {"pair above 99", QByteArray("\x01\x00\xff\x00\x08\r\n", 7)},
      {"offset zero", QByteArray("\x01\x00\x00\x00\x00\r\n", 7)},
      {"offset inside the header", QByteArray("\x01\x00\x00\x00\x05\r\n", 7)},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    bool ok = true;
    QString error;
    EXPECT_TRUE(Entries(c.bytes, &ok, &error).lines.isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(EntryReader, FilesMappedOrRead) {
  CoreFixture fx;
  const QByteArray e1 = MakeEntry("00000001", {"a"});
  const QString p = fx.write("c.zuv", MakeCatalog({{"A\\", "x", "1", "00000001"}}, {e1, e1}));
  int n = 0;
  // A stop asked for by the callback is still success: the first call makes n 1, 1 < 1 is false,
  // and the second entry is not delivered.
  EXPECT_TRUE(ReadEntryLines(p, [&](QByteArrayView l, qint64) {
    EXPECT_EQ(l, e1);
    return ++n < 1;  // stopping early works
  }));
  EXPECT_EQ(n, 1);
  QString error;
  EXPECT_FALSE(ReadEntryLines(fx.path("missing.zuv"), [](QByteArrayView, qint64) { return true; }, &error));
  EXPECT_FALSE(error.isEmpty());
  MappedFile m;
  EXPECT_TRUE(m.open(fx.write("empty", QByteArray())));
  EXPECT_TRUE(m.bytes().isEmpty());
}

TEST(EntryReader, Utf8ValidityMatchesTheLineDecoder) {
  // The invalid rows include overlong forms (C0 AF), a surrogate (ED A0 80), a value above
  // U+10FFFF (F4 90 80 80) and cut sequences; two rows put the multi-byte character after 8 or 16
  // ASCII bytes.
  const struct {
    QByteArray bytes;
    bool valid;
  } cases[] = {
      {"plain ascii text", true},           {"M\xc3\xbcller", true},        {"M\xfcller", false},
      {"\xc3", false},                      {"\xc0\xaf", false},            {"\xe0\x80\xaf", false},
      {"\xed\xa0\x80", false},              {"\xf4\x90\x80\x80", false},    {"\xf0\x9f\x8e\xb5", true},
      {"\xef\xbb\xbfx", true},              {"12345678\xe2\x82\xac", true}, {"\xe2\x82", false},
      {"abcdefghijklmnop\xc3\xbc", true},   {"\xe2\x82\xac\xe2", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.toHex().toStdString());
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
    // The line decoder must agree, or identities would differ from display.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens on conversion to QString, so this must come before hasError();
    // Stateless makes a cut sequence at the end an error instead of kept state.
    const QString text = dec.decode(c.bytes);
    EXPECT_EQ(!dec.hasError(), c.valid);
  }
}
