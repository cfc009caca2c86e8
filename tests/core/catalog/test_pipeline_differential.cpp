// Every command that rewrites a catalog through the block pipeline gives the
// same file on pool threads with the background writer as in one plain pass
// on the calling thread: on random catalogs with lines from empty to several
// blocks long and every kind of line end, with blocks small enough to make
// many of them, and at the real block size with lines longer than a block.
// And the file each rewrite gives, plain and threaded, is the one a small
// model of the test's own works out.
#include "harness_pipeline.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/duplicates.h"
#include "catalog/entryreader.h"
#include "catalog/entryops.h"
#include "catalog/folderops.h"
#include "catalog/linepipeline.h"
#include "editor/entryeditbuffer.h"
#include "parallel/threadpool.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <deque>
#include <random>

using namespace zuv;
using namespace zuvtest;

namespace {

const QByteArray kFolders = "Disc 1\\\r\nfirst\r\n00000001\r\nDisc 1\\Sub\\\r\n)\r\n00000002\r\n"
                            "Disc 2\\\r\n*\r\n00000003\r\n\r\n";

QByteArray WithFolders(const QByteArray& entries, const QByteArray& folders = kFolders) {
  return EncodeCatalogHeader(kHeaderSize + folders.size() + 1) + folders + entries;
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

// --- the file each rewrite must give, from a model of its own --------------
// The comparisons above hold the threaded run against a plain pass through
// the same code, with which a fault they share would agree. Here the
// expected file comes from a few lines of the test's own: the lines split
// by the catalog rules, then deleted, given another folder ID, copied or
// replaced, and given CR LF where the command writes it.

struct Line {
  QByteArray text;
  QByteArray end;  // "\r\n", "\n", "\r", or nothing at the very end
};

std::vector<Line> SplitLines(const QByteArray& bytes) {
  std::vector<Line> out;
  qsizetype p = 0;
  while (p < bytes.size()) {
    qsizetype e = p;
    while (e < bytes.size() && bytes[e] != '\r' && bytes[e] != '\n') ++e;
    const qsizetype endLength = e == bytes.size() ? 0 : bytes.mid(e, 2) == "\r\n" ? 2 : 1;
    out.push_back({bytes.mid(p, e - p), bytes.mid(e, endLength)});
    p = e + endLength;
  }
  return out;
}

bool IsEntry(const QByteArray& line) { return line.size() >= kFolderIdLength; }

// What makes two lines the same entry: folder ID, name, path and medium.
QByteArray Identity(const QByteArray& line) {
  const QList<QByteArray> f = line.split('\x01');
  return f.value(0) + '|' + f.value(1) + '|' + f.value(3) + '|' + f.value(4);
}

QByteArray WithId(const char* id, const QByteArray& line) { return id + line.mid(kFolderIdLength); }

struct Modelled {
  const char* name;
  std::function<bool(Core& core, const QString& work, const QList<QByteArray>& selected)> run;
  // The new entry section from the old one's lines (folders: the new folder
  // section, when the command changes it).
  std::function<QByteArray(const std::vector<Line>& lines, const QSet<QByteArray>& selected)> entries;
  QByteArray folders = kFolders;
};

// Each entry line passes through 'keep', which gives the lines it becomes
// (each with CR LF); lines too short for an entry stay, with CR LF.
QByteArray EachWithCrLf(const std::vector<Line>& lines, const std::function<QList<QByteArray>(const QByteArray&)>& keep) {
  QByteArray out;
  for (const Line& l : lines)
    for (const QByteArray& t : IsEntry(l.text) ? keep(l.text) : QList<QByteArray>{l.text}) out += t + "\r\n";
  return out;
}

const std::vector<Modelled>& ModelledCommands() {
  static const std::vector<Modelled> commands = {
      {"entry delete",
       [](Core& core, const QString& work, const QList<QByteArray>& selected) {
         return DeleteEntries(core, work, selected).ok;
       },
       [](const std::vector<Line>& lines, const QSet<QByteArray>& selected) {
         return EachWithCrLf(lines, [&](const QByteArray& t) {
           return selected.contains(Identity(t)) ? QList<QByteArray>{} : QList<QByteArray>{t};
         });
       }},
      {"entry copy",
       [](Core& core, const QString& work, const QList<QByteArray>& selected) {
         return CopyMoveEntries(core, work, selected, EntryAction::Copy, QStringLiteral("00000003")).ok;
       },
       [](const std::vector<Line>& lines, const QSet<QByteArray>& selected) {
         return EachWithCrLf(lines, [&](const QByteArray& t) {
           if (!selected.contains(Identity(t)) || t.startsWith("00000003")) return QList<QByteArray>{t};
           return QList<QByteArray>{t, WithId("00000003", t)};
         });
       }},
      {"entry move",
       [](Core& core, const QString& work, const QList<QByteArray>& selected) {
         return CopyMoveEntries(core, work, selected, EntryAction::Move, QStringLiteral("00000002")).ok;
       },
       [](const std::vector<Line>& lines, const QSet<QByteArray>& selected) {
         return EachWithCrLf(lines, [&](const QByteArray& t) {
           return QList<QByteArray>{selected.contains(Identity(t)) ? WithId("00000002", t) : t};
         });
       }},
      {"folder delete",
       [](Core& core, const QString& work, const QList<QByteArray>&) {
         return DeleteFolder(core, work, QStringLiteral("Disc 1\\")).outcome == FolderCommandResult::Done;
       },
       [](const std::vector<Line>& lines, const QSet<QByteArray>&) {
         // The entries of Disc 1\ and Disc 1\Sub\ go; the rest stay as they
         // stand, line ends and all.
         QByteArray out;
         for (const Line& l : lines)
           if (!IsEntry(l.text) || !(l.text.startsWith("00000001") || l.text.startsWith("00000002")))
             out += l.text + l.end;
         return out;
       },
       "Disc 2\\\r\n*\r\n00000003\r\n\r\n"},
      {"editor write-back",
       [](Core& core, const QString& work, const QList<QByteArray>& selected) {
         EntryEditBuffer buffer;
         for (const QByteArray& line : selected) buffer.record(line, line + "|edited");
         return buffer.flush(core, work) == EntryEditBuffer::FlushResult::Written;
       },
       [](const std::vector<Line>& lines, const QSet<QByteArray>& selected) {
         // Every line is distinct: each edited line is found once, and keeps
         // its own line end.
         QByteArray out;
         for (const Line& l : lines)
           out += (IsEntry(l.text) && selected.contains(Identity(l.text)) ? l.text + "|edited" : l.text) + l.end;
         return out;
       }},
  };
  return commands;
}

TEST(PipelineDifferential, EachRewriteGivesTheFileAModelOfItsOwnWorksOut) {
  std::mt19937 rng(7011);
  for (qint64 block : {qint64(61), qint64(997), kLineBlockSize}) {
    const ScopedLineBlockSize blocks(block);
    // At the real block size, a few lines longer than a block.
    const int rounds = block == kLineBlockSize ? 1 : 2;
    for (int round = 0; round < rounds; ++round) {
      // Distinct entries (each line i has its own name): no copy or move
      // meets a duplicate, no edited line stands twice.
      const int count = block == kLineBlockSize ? 40 : 200;
      QByteArray entries = RandomEntries(rng, count, block, count + 1);
      if (block == kLineBlockSize) {
        // Two entries a quarter and half way in get descriptions longer than a block.
        for (qsizetype at : {entries.size() / 4, entries.size() / 2}) {
          qsizetype e = entries.indexOf("\x01" "0\x01", at);  // the field before the description
          ASSERT_GE(e, 0);
          while (e < entries.size() && entries[e] != '\r' && entries[e] != '\n') ++e;
          entries.insert(e, QByteArray(kLineBlockSize + 4321, 'q'));
        }
      }
      const std::vector<Line> lines = SplitLines(entries);
      QList<QByteArray> selected;
      QSet<QByteArray> identities;
      int n = 0;
      for (const Line& l : lines)
        if (IsEntry(l.text) && n++ % (2 + round) == 0) {
          selected.append(l.text);
          identities.insert(Identity(l.text));
        }
      for (const Modelled& c : ModelledCommands()) {
        const QByteArray want = WithFolders(c.entries(lines, identities), c.folders);
        for (int threads : {0, 8}) {
          SCOPED_TRACE(testing::Message() << c.name << ", block " << block << ", round " << round << ", "
                                          << threads << " threads");
          ThreadPool pool(threads);
          pool.setFixedHelpers(std::max(threads - 1, 0));
          ThreadPool::Use use(pool);
          CoreFixture fx;
          QDir(fx.dir.path()).mkpath(QStringLiteral("PLUGINS"));
          WriteFile(fx.window.cfn, WithFolders(entries));
          ASSERT_TRUE(c.run(*fx.core, fx.window.cfn, selected));
          const QByteArray got = ReadFile(fx.window.cfn);
          if (got != want) {
            qsizetype i = 0;
            while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
            ADD_FAILURE() << "sizes " << got.size() << " and " << want.size() << " (expected), first difference at "
                          << i << ": \"" << got.mid(i, 40).toStdString() << "\" against \""
                          << want.mid(i, 40).toStdString() << "\"";
          }
        }
      }
    }
  }
}

// --- copies and moves onto twins -----------------------------------------------
// The file a copy or move gives when the target holds twins of the entries
// it takes, before and after them in the file, held against a plain model of
// the duplicate rules: each new line meets the target's lines written before
// it, old and new, oldest first; an answer that overwrites takes the first
// such twin out (wherever it was written) and writes the new line, one that
// keeps goes on to the next twin. The answers come from a script of single
// answers and answers for all; the model counts the questions too. Some
// names are written in UTF-8 and some in Windows-1252: one entry either way.

// The identity of a line as UTF-8 text.
QByteArray TextIdentity(const QByteArray& line) {
  return Identity(IsValidUtf8(line) ? line : QString::fromLatin1(line).toUtf8());
}

struct TwinRun {
  QByteArray entries;
  int questions = 0;
};

TwinRun ModelCopyMove(const std::vector<Line>& lines, const QSet<QByteArray>& selected, const char* target,
                      bool copy, std::deque<QString> answers) {
  struct Out {
    QByteArray text;
    bool inTarget = false;
    bool gone = false;
  };
  std::vector<Out> out;
  TwinRun run;
  QString forAll;
  for (const Line& l : lines) {
    const bool inTarget = IsEntry(l.text) && l.text.startsWith(target);
    if (!IsEntry(l.text) || !selected.contains(TextIdentity(l.text)) || inTarget) {
      out.push_back({l.text, inTarget});
      continue;
    }
    if (copy) out.push_back({l.text});
    const QByteArray moved = WithId(target, l.text);
    bool write = true;
    for (Out& o : out) {
      if (o.gone || !o.inTarget || TextIdentity(o.text) != TextIdentity(moved)) continue;
      QString act = forAll;
      if (act.isEmpty()) {
        ++run.questions;
        if (!answers.empty()) {
          act = answers.front();
          answers.pop_front();
        }
        if (act == kKeepAll || act == kDelAll) forAll = act;
      }
      write = act == kDelOld || act == kDelAll;
      if (write) {
        o.gone = true;
        break;
      }
      if (act == kKeepAll) break;
    }
    if (write) out.push_back({moved, true});
  }
  for (const Out& o : out)
    if (!o.gone) run.entries += o.text + "\r\n";
  return run;
}

TEST(PipelineDifferential, CopiesAndMovesOntoTwinsGiveTheFileOfAPlainModel) {
  std::mt19937 rng(1812);
  std::uniform_int_distribution<int> pct(0, 99);
  static const char* const kAnswers[] = {"keepold", "delold", "keepall", "delall", ""};
  for (qint64 block : {qint64(61), qint64(997), kLineBlockSize}) {
    const ScopedLineBlockSize blocks(block);
    for (int round = 0; round < 12; ++round) {
      // Few names: twins all over. Then, by round, the target's copies of
      // every selected line before all of them, after all of them, or not.
      QByteArray entries = RandomEntries(rng, block == kLineBlockSize ? 120 : 250, 997, 3 + round % 4);
      if (!entries.endsWith('\n') && !entries.endsWith('\r')) entries += "\r\n";
      // "b" becomes "b\u00e9" and "c" "cccccccc\u00e9" (the letter at the end of
      // a name longer than a word), in either encoding.
      for (const char* name : {"\x01" "b.", "\x01" "c."})
        for (qsizetype at = entries.indexOf(name); at >= 0; at = entries.indexOf(name, at + 1))
          entries.insert(at + 2, (name[1] == 'c' ? QByteArray("ccccccc") : QByteArray()) +
                                     (pct(rng) < 50 ? QByteArray("\xc3\xa9") : QByteArray("\xe9")));
      std::vector<Line> lines = SplitLines(entries);
      QList<QByteArray> selected;
      QSet<QByteArray> identities;
      for (const Line& l : lines)
        if (IsEntry(l.text) && pct(rng) < 30) {
          selected.append(l.text);
          identities.insert(TextIdentity(l.text));
        }
      const bool copy = round % 2 == 1;
      const char* target = copy ? "00000003" : "00000002";
      QByteArray twins;
      for (const QByteArray& l : selected)
        if (pct(rng) < 80) twins += WithId(target, l) + "\r\n";
      if (round % 3 == 1) entries = twins + entries;
      if (round % 3 == 2) entries += twins;
      lines = SplitLines(entries);
      std::deque<QString> answers;
      for (int i = pct(rng) % 8; i >= 0; --i) answers.push_back(QString::fromLatin1(kAnswers[pct(rng) % 5]));
      const TwinRun want = ModelCopyMove(lines, identities, target, copy, answers);
      for (int threads : {0, 8}) {
        SCOPED_TRACE(testing::Message() << (copy ? "copy" : "move") << ", block " << block << ", round " << round
                                        << ", " << threads << " threads");
        ThreadPool pool(threads);
        pool.setFixedHelpers(std::max(threads - 1, 0));
        ThreadPool::Use use(pool);
        CoreFixture fx;
        fx.prompter.duplicateAnswers = answers;
        WriteFile(fx.window.cfn, WithFolders(entries));
        const EntryCommandResult r = CopyMoveEntries(*fx.core, fx.window.cfn, selected,
                                                     copy ? EntryAction::Copy : EntryAction::Move,
                                                     QString::fromLatin1(target));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(fx.prompter.duplicateQuestions.size(), want.questions);
        const QByteArray got = ReadFile(fx.window.cfn);
        const QByteArray expected = WithFolders(want.entries);
        if (got != expected) {
          qsizetype i = 0;
          while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
          ADD_FAILURE() << "sizes " << got.size() << " and " << expected.size() << " (expected), first difference at "
                        << i << ": \"" << got.mid(i, 40).toStdString() << "\" against \""
                        << expected.mid(i, 40).toStdString() << "\"";
        }
      }
    }
  }
}

}  // namespace
