// Every command that rewrites a catalog through the block pipeline gives the
// same file on pool threads with the background writer as in one plain pass
// on the calling thread: on random catalogs with lines from empty to several
// blocks long and every kind of line end, with blocks small enough to make
// many of them, and at the real block size with lines longer than a block.
#include "harness_pipeline.h"

#include "catalog/catalog.h"
#include "catalog/entryops.h"
#include "catalog/linepipeline.h"
#include "parallel/threadpool.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <random>

using namespace zuv;
using namespace zuvtest;

namespace {

const QByteArray kFolders = "Disc 1\\\r\nfirst\r\n00000001\r\nDisc 1\\Sub\\\r\n)\r\n00000002\r\n"
                            "Disc 2\\\r\n*\r\n00000003\r\n\r\n";

QByteArray WithFolders(const QByteArray& entries) {
  return EncodeCatalogHeader(kHeaderSize + kFolders.size() + 1) + kFolders + entries;
}

// A random entry section: entries of the three folders (and of a folder that
// has no record), twins under several names, fields from empty to several
// blocks long, lines too short for an entry, empty lines, and CR LF, LF and
// lone CR line ends, the last line sometimes without one.
// variety: how many names each of the few base names comes in.
QByteArray RandomEntries(std::mt19937& rng, int lines, qint64 block, int variety = 1) {
  static const char* const kIds[] = {"00000001", "00000002", "00000003", "00000009"};
  static const char* const kNames[] = {"a.mp3", "b.mp3", "c.ogg", "A.mp3", "d.txt"};
  std::uniform_int_distribution<int> pct(0, 99);
  QByteArray out;
  for (int i = 0; i < lines; ++i) {
    const int kind = pct(rng);
    if (kind < 4) {
      out += QByteArray(pct(rng) % 8, 'x');  // too short for an entry
    } else {
      QByteArray line = kIds[pct(rng) % 4];
      line += '\x01';
      line += kNames[pct(rng) % 5];
      if (variety > 1) line += QByteArray::number(i % variety);
      line += "\x01" + QByteArray::number(pct(rng)) + "\x01/media/DISC\x01";
      line += pct(rng) < 50 ? "DISC1" : "DISC2";
      line += "\x01" "0\x01";
      // The description: mostly short, now and then several blocks long.
      const int r = pct(rng);
      const qint64 length = r < 70 ? r : r < 95 ? qint64(r) * 13 : block * (1 + r % 4) + r;
      line += QByteArray(length, char('a' + i % 26));
      out += line;
    }
    if (i + 1 == lines && pct(rng) < 30) break;  // no line end at the very end
    const int end = pct(rng);
    out += end < 85 ? "\r\n" : end < 93 ? "\n" : "\r";
  }
  return out;
}

TEST(PipelineDifferential, RandomCatalogsGiveTheSameFileThreadedAndPlain) {
  std::mt19937 rng(20261217);
  static const char* const kAnswers[] = {"keepall", "delall", "keepold", "delold"};
  for (qint64 block : {qint64(61), qint64(997), qint64(4096)}) {
    for (int round = 0; round < 4; ++round) {
      const QByteArray catalog = WithFolders(RandomEntries(rng, 150 + round * 100, block));
      const QString broken =
          zuvfuzz::RunPipelineCase(catalog, block, 1 + round % 4, QString::fromLatin1(kAnswers[round % 4]));
      ASSERT_TRUE(broken.isEmpty()) << broken.toStdString() << " (round " << round << ")";
    }
  }
}

// Odd shapes: nothing but line ends, one line longer than the whole rest,
// no entry section at all, a section of one line without its end.
TEST(PipelineDifferential, OddShapes) {
  const QByteArray shapes[] = {
      "",
      "\r\n\r\n\n\r\r\n",
      "00000001\x01" "a.mp3\x01" "1\x01/m\x01M",
      "00000001\x01" "a.mp3\x01" "1\x01/m\x01M\x01" + QByteArray(3000, 'z') + "\r\n00000001\x01" "a.mp3\x01" "1\x01/m\x01M\r\n",
      "\r00000002\x01" "b\x01" "1\x01/m\x01M\n\n00000003\x01" "b\x01" "1\x01/m\x01M\r",
  };
  for (const QByteArray& entries : shapes)
    for (qint64 block : {qint64(1), qint64(7), qint64(997)}) {
      const QString broken = zuvfuzz::RunPipelineCase(WithFolders(entries), block, 1, QStringLiteral("delall"));
      ASSERT_TRUE(broken.isEmpty()) << broken.toStdString();
    }
}

// Selections large enough that their identities are worked out in slices
// on the pool's threads too.
TEST(PipelineDifferential, LargeSelections) {
  std::mt19937 rng(5);
  const QByteArray catalog = WithFolders(RandomEntries(rng, 40000, 16, 5000));  // short lines, few twins
  const QString broken = zuvfuzz::RunPipelineCase(catalog, 4096, 2, QStringLiteral("delall"));
  EXPECT_TRUE(broken.isEmpty()) << broken.toStdString();
}

// At the real block size, entry lines longer than a block leave the blocks
// after them without a line start of their own: each command still writes
// every byte right (a block's memory was once read into again while the
// writer still wrote from it).
TEST(PipelineDifferential, LinesLongerThanABlockAtTheRealBlockSize) {
  QList<QByteArray> entries;
  for (int i = 0; i < 600; ++i) {
    QStringList fields{QStringLiteral("file%1.mp3").arg(i % 250), "100", "/media/DISC1/Music", "DISC1", "0",
                       "My disc", "01-02-2003", "Audio: Album"};
    if (i % 50 == 25) fields[5] = QString(int(kLineBlockSize + (1 << 20)), QChar('a' + (i / 50) % 26));
    entries.append(MakeEntry(i % 3 == 0 ? "00000002" : "00000001", fields));
  }
  QByteArray section;
  for (const QByteArray& e : entries) section += e + "\r\n";
  const QString broken = zuvfuzz::RunPipelineCase(WithFolders(section), kLineBlockSize, 7, QStringLiteral("delall"));
  EXPECT_TRUE(broken.isEmpty()) << broken.toStdString();

  // And against the file it must be, for the delete.
  CoreFixture fx;
  ThreadPool pool(8);
  pool.setFixedHelpers(7);
  ThreadPool::Use use(pool);
  const QByteArray before = WithFolders(section);
  fx.write(QFileInfo(fx.window.cfn).fileName(), before);
  const auto res = DeleteEntries(*fx.core, fx.window.cfn, {entries[0]});
  ASSERT_TRUE(res.ok) << res.error.toStdString();
  QByteArray want = section;
  want.remove(want.indexOf(entries[0]), entries[0].size() + 2);
  EXPECT_TRUE(ReadFile(fx.window.cfn) == WithFolders(want));
}

}  // namespace
