#include "foldertreemodel.h"
#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/folderops.h"
#include "parallel/threadpool.h"
#include "patience.h"
#include "program/core.h"
#include "testsupport.h"
#include "text/text.h"

#include <QByteArrayList>

#include <algorithm>
#include <functional>
#include <new>
#include <random>
#include <thread>

#include <gtest/gtest.h>

using namespace zuv;

namespace {

// Folder records from (path, text with type character, ID) triples; the
// bytes live as long as the returned list.
struct Records {
  QByteArrayList storage;
  std::vector<CatalogSnapshot::FolderRecord> records;
  Records(std::initializer_list<std::array<const char*, 3>> list) {
    storage.reserve(qsizetype(list.size() * 3));
    for (const auto& r : list)
      for (const char* s : r) storage.append(QByteArray(s));
    for (qsizetype i = 0; i < storage.size(); i += 3)
      records.push_back({storage[i], storage[i + 1], storage[i + 2]});
  }
};

QString Tree(const FolderTree& t) {
  // "name(children...)" per root, in order.
  std::function<QString(int)> one = [&](int n) {
    QString s = t.nodes[size_t(n)].name();
    if (t.childCount(n) > 0) {
      QStringList kids;
      for (int r = 0; r < t.childCount(n); ++r) kids << one(t.child(n, r));
      s += QStringLiteral("(") + kids.join(u',') + u')';
    }
    return s;
  };
  QStringList roots;
  for (int r : t.roots) roots << one(r);
  return roots.join(u' ');
}

}  // namespace

TEST(FolderTree, RecordsOutOfOrderBecomeSortedLevels) {
  Records r{{"B\\", "2", "00000001"}, {"A\\", "2", "00000002"}, {"A\\X\\", "2", "00000003"}, {"A\\X\\Deep\\", "2", "00000004"}};
  const FolderTree t = BuildFolderNodes(r.records);
  EXPECT_EQ(Tree(t), QStringLiteral("A(X(Deep)) B"));
  // Insertion order: each folder directly followed by its sub-folders.
  EXPECT_EQ(t.nodes[0].name(), QStringLiteral("A"));
  EXPECT_EQ(t.nodes[1].name(), QStringLiteral("X"));
  EXPECT_EQ(t.fullPath(2), QStringLiteral("A\\X\\Deep"));
  EXPECT_EQ(t.nodes[3].name(), QStringLiteral("B"));
}

TEST(FolderTree, TopFoldersGoByTheirCaseFoldedTextWhateverTheirEncoding) {
  // ASCII records, UTF-8 and Windows-1252 ones side by side: the order is
  // that of path, text and ID joined by LF, decoded and case-folded, equal
  // texts in record order. Pairs that differ only in case, in a letter
  // beyond ASCII, in a control character before the line end, or only in
  // their text or ID after equal paths.
  Records r{{"Zebra\\", "2", "00000001"},
            {"\xc3\x84pfel\\", "2", "00000002"},    // Äpfel, UTF-8
            {"apfel\\", "2", "00000003"},
            {"\xc3\xa4pfel\\", "2", "00000004"},    // äpfel, UTF-8
            {"\xc4rger\\", "2", "00000005"},        // Ärger, Windows-1252
            {"A\tB\\", "2", "00000006"},
            {"A\\", "2", "00000007"},
            {"a\\", "Live2", "00000008"},
            {"A\\", "live2", "00000009"},
            {"AB\\", "2", "00000010"},
            {"ab\\", "L\xc3\xafve2", "00000011"},   // Lïve
            {"Ab\\", "Live2", "00000012"},
            {"ABC\\", "2", "00000013"},
            {"a\\", "2", "00000000"},
            {"\xc3\x84PFEL\\", "2", "00000014"},
            {"zebra\\", "2", "00000001"},
            {"\xc5\x81\xc3\xb3" "d\xc5\xba\\", "2", "00000015"},  // Łódź: beyond Latin-1
            {"Mainz\\", "2", "00000016"},
            {"Q", "2", "00000017"},          // no closing backslash: the LF after
            {"Q\x05", "2", "00000018"},      // the path orders it among control
            {"Q\x0b", "2", "00000019"}};    // characters
  std::vector<int> expected(r.records.size());
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = int(i);
  auto folded = [&](int i) {
    const auto& x = r.records[size_t(i)];
    return (DecodeLine(x.path) + u'\n' + DecodeLine(x.text) + u'\n' + DecodeLine(x.id)).toCaseFolded();
  };
  std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return folded(a) < folded(b); });
  const FolderTree t = BuildFolderNodes(r.records);
  ASSERT_EQ(t.roots.size(), r.records.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    const FolderNode& n = t.nodes[size_t(t.roots[k])];
    EXPECT_TRUE(n.pathLine == r.records[size_t(expected[k])].path && n.idLine == r.records[size_t(expected[k])].id)
        << "place " << k << ": " << n.pathLine.toByteArray().toStdString();
  }
}

TEST(FolderTree, LongPathsDifferingLateInCaseOrBeyondAsciiKeepTheirOrderAndParents) {
  // Paths longer than a machine word that differ only after many equal
  // bytes, in letter case, in a letter beyond ASCII or in the last byte.
  Records r{{"Collection of Music\\", "2", "00000001"},
            {"Collection of Musik\\", "2", "00000002"},
            {"Collection of M\xc3\xbcsic\\", "2", "00000003"},  // Müsic, UTF-8
            {"collection of music\\Long Sub Folder Name\\", "2", "00000004"},
            {"COLLECTION OF MUSIC\\long sub folder name\\Deeper\\", "2", "00000005"},
            {"Collection of music archive\\", "2", "00000006"},
            {"Collection of Music\\Long Sub Folder Namf\\", "2", "00000007"}};
  EXPECT_EQ(Tree(BuildFolderNodes(r.records)),
            QString::fromUtf8("Collection of music archive Collection of Music(Long Sub Folder Name(Deeper),Long Sub "
                              "Folder Namf) Collection of Musik Collection of M\xc3\xbcsic"));
}

TEST(FolderTree, NodeKeyTagImageAndPath) {
  Records r{{"Music\\", "2", "00000001"}, {"Music\\Rock\\", "Live5", "00000007"}, {"Zero\\", "2", "00000000"}};
  const FolderTree t = BuildFolderNodes(r.records);
  ASSERT_EQ(t.nodes.size(), 3u);
  const FolderNode& rock = t.nodes[1];
  EXPECT_EQ(rock.key(), QStringLiteral("#00000007"));
  EXPECT_EQ(rock.name(), QStringLiteral("Rock"));
  EXPECT_EQ(rock.tag(), QStringLiteral("Live00000007"));
  EXPECT_EQ(t.fullPath(1), QStringLiteral("Music\\Rock"));
  EXPECT_EQ(rock.image, '5' - 40);
  EXPECT_EQ(rock.folderId(), QStringLiteral("00000007"));
  EXPECT_EQ(rock.folderKey, FolderKeyOf("00000007"));
  EXPECT_EQ(t.nodes[0].tag(), QStringLiteral("00000001"));
  EXPECT_EQ(t.nodes[2].key(), QStringLiteral("#00000000"));
  EXPECT_TRUE(t.nodes[2].folderKey.has_value());
}

TEST(FolderTree, CaseVariantsOfAParentPathStayUnderIt) {
  Records r{{"music\\Rock\\", "2", "00000002"}, {"Music\\", "2", "00000001"}, {"MUSIC\\Jazz\\", "2", "00000003"}};
  const FolderTree t = BuildFolderNodes(r.records);
  EXPECT_EQ(Tree(t), QStringLiteral("Music(Jazz,Rock)"));
  EXPECT_EQ(t.fullPath(2), QStringLiteral("Music\\Rock"));
}

TEST(FolderTree, ACaseVariantBetweenSiblingsMisplacesNothing) {
  // Sorted without regard to case, the variant lies between Rock and its
  // sub-folder Live; both sub-folders belong under Rock.
  Records r{{"Music\\", "2", "00000001"},
            {"Music\\Rock\\", "2", "00000002"},
            {"music\\rock\\Demos\\", "2", "00000003"},
            {"Music\\Rock\\Live\\", "2", "00000004"},
            {"Music\\Rockabilly\\", "2", "00000005"}};
  const FolderTree t = BuildFolderNodes(r.records);
  EXPECT_EQ(Tree(t), QStringLiteral("Music(Rock(Demos,Live),Rockabilly)"));
  EXPECT_EQ(t.fullPath(2), QStringLiteral("Music\\Rock\\Demos"));
}

TEST(FolderTree, RecordsWithoutTheirParentStillGetANode) {
  // Behind a folder of its level it goes under that folder; first on its
  // level it stays on that level.
  Records r{{"A\\", "2", "00000001"}, {"C\\D\\", "2", "00000002"}};
  EXPECT_EQ(Tree(BuildFolderNodes(r.records)), QStringLiteral("A(D)"));
  Records alone{{"X\\Y\\Z\\", "2", "00000001"}, {"X\\Y\\Z\\W\\", "2", "00000002"}};
  EXPECT_EQ(Tree(BuildFolderNodes(alone.records)), QStringLiteral("Z(W)"));
  // The same path twice, then a folder below it.
  Records twice{{"A\\", "2", "00000001"}, {"A\\", "2", "00000002"}, {"A\\B\\C\\", "2", "00000003"}};
  EXPECT_EQ(BuildFolderNodes(twice.records).nodes.size(), 3u);
}

TEST(FolderTree, VeryDeepMalformedPathsDoNotExhaustTheStack) {
  QByteArray path;
  for (int i = 0; i < 20000; ++i) path += "d\\";
  QByteArrayList storage{path, "2", "00000001", path + "e\\f\\", "2", "00000002"};
  std::vector<CatalogSnapshot::FolderRecord> records{{storage[0], storage[1], storage[2]},
                                                     {storage[3], storage[4], storage[5]}};
  EXPECT_EQ(BuildFolderNodes(records).nodes.size(), 2u);
}

TEST(FolderTree, RecordsWithoutATypeCharacterOrWithAShortId) {
  Records r{{"A\\", "", "7"}, {"B\\", "Text2", "00000001"}};
  const FolderTree t = BuildFolderNodes(r.records);
  ASSERT_EQ(t.nodes.size(), 2u);
  EXPECT_EQ(t.nodes[0].image, 0);
  // The ID is the last 8 characters of the record as the tree reads it.
  EXPECT_EQ(t.nodes[0].key(), QStringLiteral("#A\\\n\n7"));
  EXPECT_FALSE(t.nodes[0].folderKey.has_value());
  EXPECT_EQ(t.nodes[1].tag(), QStringLiteral("Text00000001"));
}

// --- the tree after records went --------------------------------------------

// Whether two trees are the same in every part that is shown or used.
::testing::AssertionResult SameTree(const FolderTree& a, const FolderTree& b) {
  if (a.nodes.size() != b.nodes.size())
    return ::testing::AssertionFailure() << a.nodes.size() << " nodes against " << b.nodes.size();
  for (size_t n = 0; n < a.nodes.size(); ++n) {
    const FolderNode& x = a.nodes[n];
    const FolderNode& y = b.nodes[n];
    if (x.pathLine != y.pathLine || x.textLine != y.textLine || x.idLine != y.idLine || x.image != y.image ||
        x.parent != y.parent || x.row != y.row || x.folderKey != y.folderKey)
      return ::testing::AssertionFailure() << "node " << n << ": " << x.pathLine.toByteArray().toStdString()
                                           << " against " << y.pathLine.toByteArray().toStdString();
  }
  if (a.roots != b.roots || a.childStart != b.childStart || a.children != b.children)
    return ::testing::AssertionFailure() << "the children differ";
  if (a.recordOf != b.recordOf) return ::testing::AssertionFailure() << "the records' order differs";
  return ::testing::AssertionSuccess();
}

// A folder section of random records: names that differ in letter case, by
// a letter beyond ASCII (UTF-8 and Windows-1252) or only later on, paths
// whose parent has no record, the same record twice, paths without their
// closing backslash, short IDs and texts without a type character, in the
// order of a catalog (each folder before what lies below it) or in any order.
QByteArray RandomFolderSection(std::mt19937& rng, int records) {
  static const char* const names[] = {"a",     "A",      "ab",  "Ab",   "b",    "Music", "music", "Music 2",
                                      "Mu",    "\xc4rger", "\xc3\x84pfel", "\xc3\xa4pfel", "x y", "Z", "Q\x05",
                                      "Musik"};
  static const char* const texts[] = {"2", "Live2", "L\xc3\xafve5", "", "Text0", "live2"};
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  QList<QByteArray> paths;
  QByteArray section;
  for (int i = 0; i < records; ++i) {
    QByteArray path;
    if (!paths.isEmpty() && pick(3) > 0) {
      path = paths[pick(int(paths.size()))];  // below a folder that has a record
      if (pick(8) == 0) path = path.toUpper();
    }
    for (int d = pick(3) == 0 ? 2 : 1; d > 0; --d) path += QByteArray(names[pick(int(std::size(names)))]) + '\\';
    if (pick(10) == 0) path.chop(1);
    const QByteArray id = pick(12) == 0 ? QByteArray::number(pick(100)) : QByteArray::number(pick(100000)).rightJustified(8, '0');
    const int times = pick(15) == 0 ? 2 : 1;
    for (int t = 0; t < times; ++t) section += path + "\r\n" + texts[pick(int(std::size(texts)))] + "\r\n" + id + "\r\n";
    if (!path.endsWith('\\')) path += '\\';
    paths << path;
  }
  return section;
}

QByteArray CatalogOf(const QByteArray& section, const QByteArray& entries = QByteArray()) {
  const QByteArray toc = section + "\r\n";
  return EncodeCatalogHeader(kHeaderSize + toc.size() + 1) + toc + entries;
}

TEST(FolderTreeAfterRemoval, TheTreeAfterAFolderDeleteIsTheOneBuiltFromTheFile) {
  // Random catalogs, a random folder deleted from each by the command:
  // the tree taken from the one before equals the tree built afresh from
  // the rewritten file.
  zuvtest::CoreFixture fx;
  const QString file = fx.path(QStringLiteral("Document 1.tmp"));
  std::mt19937 rng(37);
  int taken = 0;
  for (int round = 0; round < 300; ++round) {
    const QByteArray section = RandomFolderSection(rng, 1 + int(rng() % 60));
    zuvtest::WriteFile(file, CatalogOf(section, "00000001\x01" "a.mp3\x01" "1\r\n"));
    const auto before = CatalogSnapshot::load(file);
    ASSERT_TRUE(before);
    const FolderTree was = BuildFolderNodes(before->folders());
    const auto& r = before->folders()[size_t(rng() % before->folders().size())];
    const QString path = DecodeLine(r.path);
    const FolderCommandResult done = DeleteFolder(*fx.core, file, path);
    ASSERT_TRUE(done.done()) << done.message.toStdString();
    const auto after = CatalogSnapshot::load(file);
    ASSERT_TRUE(after);
    const auto kept = FolderTreeAfterRemoval(was, after->folders());
    ASSERT_TRUE(kept) << "round " << round << ", " << path.toStdString();
    EXPECT_TRUE(SameTree(*kept, BuildFolderNodes(after->folders()))) << "round " << round << ", " << path.toStdString();
    // The model takes the tree it shows the same way.
    FolderTreeModel model;
    model.rebuild(before->folders(), before->headBytes(), before);
    EXPECT_TRUE(SameTree(model.treeOf(after->folders()), BuildFolderNodes(after->folders())));
    taken += after->folders().empty() ? 0 : 1;
  }
  EXPECT_GT(taken, 100);
}

TEST(FolderTreeAfterRemoval, AnyRecordsLeftOutGiveTheTreeBuiltOfTheRest) {
  std::mt19937 rng(3);
  for (int round = 0; round < 300; ++round) {
    const QByteArray bytes = CatalogOf(RandomFolderSection(rng, 1 + int(rng() % 80)));
    const auto s = CatalogSnapshot::fromBytes(bytes);
    const FolderTree was = BuildFolderNodes(s->folders());
    std::vector<CatalogSnapshot::FolderRecord> rest;
    const unsigned keep = 1 + rng() % 4;  // keep about a quarter to all of them
    for (const auto& r : s->folders())
      if (rng() % 4 < keep) rest.push_back(r);
    const auto kept = FolderTreeAfterRemoval(was, rest);
    ASSERT_TRUE(kept) << "round " << round;
    EXPECT_TRUE(SameTree(*kept, BuildFolderNodes(rest))) << "round " << round;
  }
}

TEST(FolderTreeAfterRemoval, RecordsThatAreNotTheOldOnesLessSomeAreBuilt) {
  Records r{{"A\\", "2", "00000001"}, {"A\\B\\", "2", "00000002"}, {"C\\", "2", "00000003"}};
  const FolderTree was = BuildFolderNodes(r.records);
  // A record added, one changed in a byte, two in another order.
  Records added{{"A\\", "2", "00000001"}, {"A\\B\\", "2", "00000002"}, {"C\\", "2", "00000003"}, {"D\\", "2", "00000004"}};
  Records changed{{"A\\", "2", "00000001"}, {"a\\B\\", "2", "00000002"}, {"C\\", "2", "00000003"}};
  Records moved{{"C\\", "2", "00000003"}, {"A\\", "2", "00000001"}};
  EXPECT_FALSE(FolderTreeAfterRemoval(was, added.records));
  EXPECT_FALSE(FolderTreeAfterRemoval(was, changed.records));
  EXPECT_FALSE(FolderTreeAfterRemoval(was, moved.records));
  FolderTreeModel model;
  model.rebuild(r.records, QByteArray());
  EXPECT_TRUE(SameTree(model.treeOf(added.records), BuildFolderNodes(added.records)));
  EXPECT_TRUE(SameTree(model.treeOf(moved.records), BuildFolderNodes(moved.records)));
  // Nothing gone: the same tree; everything gone: an empty one.
  EXPECT_TRUE(SameTree(*FolderTreeAfterRemoval(was, r.records), was));
  const auto none = FolderTreeAfterRemoval(was, {});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->nodes.empty());
  EXPECT_TRUE(none->roots.empty());
}

TEST(FolderTreeModel, ExposesNodesAsATree) {
  Records r{{"A\\", "2", "00000001"}, {"A\\X\\", "2", "00000002"}, {"B\\", "2", "00000003"}};
  FolderTreeModel m;
  m.rebuild(r.records, QByteArray());
  ASSERT_EQ(m.rowCount(), 2);
  const QModelIndex a = m.index(0, 0);
  EXPECT_EQ(m.data(a).toString(), QStringLiteral("A"));
  ASSERT_EQ(m.rowCount(a), 1);
  const QModelIndex x = m.index(0, 0, a);
  EXPECT_EQ(m.parent(x), a);
  EXPECT_EQ(m.data(x, FolderTreeModel::FullPathRole).toString(), QStringLiteral("A\\X"));
  EXPECT_EQ(m.nodeOf(x), 1);
  EXPECT_EQ(m.indexOfNode(2), m.index(1, 0));
}

TEST(FolderTreeModel, KeepsTheSnapshotWhoseFolderSectionItShows) {
  // The tree reads its names from the snapshot's bytes: they stay while the
  // tree shows them, however soon the snapshot is let go elsewhere.
  QByteArray bytes("\x01\x00\x00\x00\x00", 5);
  bytes += "Music\\\r\n2\r\n00000001\r\nMusic\\Rock\\\r\n2\r\n00000002\r\n\r\n";
  auto snapshot = CatalogSnapshot::fromBytes(bytes);
  FolderTreeModel model;
  model.rebuild(snapshot->folders(), snapshot->headBytes(), snapshot);
  const std::weak_ptr<const CatalogSnapshot> kept = snapshot;
  snapshot.reset();
  EXPECT_FALSE(kept.expired());
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Music"));
  EXPECT_EQ(model.fullPath(1), QStringLiteral("Music\\Rock"));
  // Let go of once the tree is cleared (on a thread of its own).
  model.clear();
  EXPECT_TRUE(zuvtest::EventsUntil([&] { return kept.expired(); }));
}

TEST(FolderTreeModel, ResetsCompleteWhenTheSnapshotCannotBeHandedToAThread) {
  // No memory to queue the letting go: the old snapshot goes here, and the
  // reset that let go of it still ends.
  ThreadPool pool(2);
  pool.setFaultHook([](ThreadPool::Step step) {
    if (step == ThreadPool::Step::Queue) throw std::bad_alloc();
  });
  ThreadPool::Use use(pool);
  QByteArray bytes("\x01\x00\x00\x00\x00", 5);
  bytes += "Music\\\r\n2\r\n00000001\r\n\r\n";
  FolderTreeModel model;
  int resets = 0;
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  auto first = CatalogSnapshot::fromBytes(bytes);
  model.rebuild(first->folders(), first->headBytes(), first);
  const std::weak_ptr<const CatalogSnapshot> firstKept = first;
  first.reset();
  auto second = CatalogSnapshot::fromBytes(bytes);
  ASSERT_NO_THROW(model.rebuild(second->folders(), second->headBytes(), second));
  EXPECT_TRUE(firstKept.expired());
  const std::weak_ptr<const CatalogSnapshot> secondKept = second;
  second.reset();
  ASSERT_NO_THROW(model.clear());
  EXPECT_TRUE(secondKept.expired());
  EXPECT_EQ(resets, 3);
  EXPECT_EQ(model.rowCount(), 0);
}
