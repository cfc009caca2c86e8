/*
 * Searches a folder tree held as a flat list of nodes and turns the hits into result rows.
 * FindFolders prepares the search text once, then tests the nodes one by one and records each
 * hit's index, which leads from the row back to its node. FolderNodeByPath finds such an index
 * from a full path.
 */
#include "search/folderfinder.h"

namespace zuv {

namespace {

// Blanks at both ends go; tabs and other spaces stay.
QString TrimBlanks(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.mid(b, e - b);
}

bool Matches(const QString& value, const QString& text, bool is) {
  // With "Is" an empty text equals only an empty value, so it finds folders without a description.
  if (is) return value == text;
  return text.isEmpty() ? !value.isEmpty() : value.contains(text);
}

}  // namespace

std::vector<FolderFinding> FindFolders(const std::vector<FolderNodeText>& nodes, const FolderQuery& query,
                                       int selectedNode) {
  std::vector<FolderFinding> out;
  QString text = TrimBlanks(query.text);
  if (!query.caseSensitive) text = text.toLower();
  QString subPath;
  // An index outside the list leaves subPath empty, and every path passes the prefix test.
  if (query.subPathOnly && selectedNode >= 0 && selectedNode < int(nodes.size()))
    subPath = nodes[size_t(selectedNode)].fullPath;
  for (size_t n = 0; n < nodes.size(); ++n) {
    const FolderNodeText& node = nodes[n];
    if (!node.fullPath.startsWith(subPath)) continue;
    // "Jazz00000012" has 12 characters, so left(4) gives "Jazz"; a tag of 8 or fewer gives an
    // empty description.
    const QString description = node.tag.size() > 8 ? node.tag.left(node.tag.size() - 8) : QString();
    const QString name = query.caseSensitive ? node.name : node.name.toLower();
    const QString desc = query.caseSensitive ? description : description.toLower();
    bool hit = false;
    switch (query.field) {
      case FolderField::Name: hit = Matches(name, text, query.is); break;
      case FolderField::Description: hit = Matches(desc, text, query.is); break;
      case FolderField::NameOrDescription:
        hit = Matches(name, text, query.is) || Matches(desc, text, query.is);
        break;
    }
    if (hit) out.push_back(FolderFinding{int(n), node.name, node.fullPath, description, node.image});
  }
  return out;
}

QString FolderCountText(qsizetype rows) {
  return QString::number(rows) + (rows == 1 ? QStringLiteral(" folder found.") : QStringLiteral(" folders found."));
}

int FolderNodeByPath(const std::vector<FolderNodeText>& nodes, const QString& fullPath) {
  for (size_t n = 0; n < nodes.size(); ++n)
    if (nodes[n].fullPath == fullPath) return int(n);
  return -1;
}

}  // namespace zuv
