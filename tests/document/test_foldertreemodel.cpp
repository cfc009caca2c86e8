#include "foldertreemodel.h"

#include <QByteArrayList>

#include <functional>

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
