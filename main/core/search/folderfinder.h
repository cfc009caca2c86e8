#pragma once
#include <QString>

#include <vector>

namespace zuv {

// What the folder finder reads of one node of a document's folder tree.
struct FolderNodeText {
  QString name;      // the node's text
  QString fullPath;  // node names from the top down joined by "\", no closing "\"
  QString tag;       // the folder text followed by the 8-digit folder ID
  int image = 0;     // the folder type's image number
};

// The finder's choices: "Name", "Description" or "Name or Description";
// "Is" or "Contains"; "Case-sensitive"; "Search in selected sub-path only".
enum class FolderField { Name, Description, NameOrDescription };
struct FolderQuery {
  QString text;
  FolderField field = FolderField::Name;
  bool is = false;  // "Is"; otherwise "Contains"
  bool caseSensitive = false;
  bool subPathOnly = false;
};

// One row of the result: the node it came from and its texts as the tree
// holds them.
struct FolderFinding {
  int node = -1;
  QString name, path, description;
  int image = 0;
};

// The finder's search over the nodes in their order. The text is trimmed of
// blanks; without case both sides are lower-cased. With the sub-path option a
// node is a candidate when its full path begins with the selected node's
// (a plain prefix: Music admits Musical); with no node selected the whole
// tree is searched. An empty text is found in every non-empty name or text.
std::vector<FolderFinding> FindFolders(const std::vector<FolderNodeText>& nodes, const FolderQuery& query,
                                       int selectedNode);

// "0 folders found.", "1 folder found.", "12 folders found."
QString FolderCountText(qsizetype rows);

// The first node whose full path equals the path exactly, -1 for none.
int FolderNodeByPath(const std::vector<FolderNodeText>& nodes, const QString& fullPath);

}  // namespace zuv
