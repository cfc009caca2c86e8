#pragma once
#include "adding/addingrun.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QIcon>
#include <QString>

#include <memory>
#include <vector>

namespace zuv {

// The wizard's directory list: the directories below a root, listed level by
// level as the view opens them. Only directory entries are looked at (by
// their type in the directory listing): no file is opened, examined or even
// named, and no link is followed. Names keep their bytes, so a directory
// whose name is not valid UTF-8 can still be chosen and walked.
class DirectoryTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit DirectoryTreeModel(QObject* parent = nullptr);
  ~DirectoryTreeModel() override;

  // The directory whose sub-directories are the top rows.
  void setRootPath(const QString& path);
  QString rootPath() const;

  // The directory of a row: its path as text and as bytes.
  QString filePath(const QModelIndex& index) const;
  ScanPath scanPath(const QModelIndex& index) const;
  // The row of a directory below the root (listing the levels on the way),
  // or an invalid index.
  QModelIndex index(const QString& path);
  using QAbstractItemModel::index;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  struct Node {
    ScanPath path;
    QString name;
    Node* parent = nullptr;
    int row = 0;
    bool listed = false;
    std::vector<std::unique_ptr<Node>> children;
  };
  Node* nodeOf(const QModelIndex& index) const;
  QModelIndex indexOf(Node* node) const;
  // Lists a node's sub-directories once; announces the new rows when asked.
  void list(Node* node, bool announce);

  std::unique_ptr<Node> root_;
  QIcon folderIcon_;
};

}  // namespace zuv
