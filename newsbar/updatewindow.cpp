/*
 * Builds the update dialog and fills it in steps. The owner sets the versions and the download
 * address, then clears the build tree, adds the builds and finishes the tree. The address is only
 * stored until the button is clicked; opening it goes through OpenWebAddress, and a refusal leaves
 * the window as the OpenFailed signal.
 */
#include "updatewindow.h"

#include "webopen.h"

#include <QFont>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ZUVNewsClient {
namespace {

QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(parent);
  // Server text is never read as markup.
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  return l;
}

}  // namespace

UpdateWindow::UpdateWindow(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("autoupdate"));
  setWindowTitle(QStringLiteral("ZUV-Automatic-Update"));
  // Non-modal, so the owner window stays usable while this one is open.
  setModal(false);

  auto* layout = new QVBoxLayout(this);
  QLabel* headline = plainLabel(QStringLiteral("A new version of ZUV is available for Download."), this);
  QFont bold = headline->font();
  bold.setBold(true);
  headline->setFont(bold);
  layout->addWidget(headline);

  auto* versions = new QGridLayout;
  versions->addWidget(plainLabel(QStringLiteral("Your Version :"), this), 0, 0);
  versions->addWidget(plainLabel(QStringLiteral("New Version :"), this), 1, 0);
  yours_ = plainLabel(QString(), this);
  yours_->setObjectName(QStringLiteral("yourversion"));
  newer_ = plainLabel(QString(), this);
  newer_->setObjectName(QStringLiteral("newversion"));
  newer_->setFont(bold);
  versions->addWidget(yours_, 0, 1);
  versions->addWidget(newer_, 1, 1);
  versions->setColumnStretch(1, 1);
  layout->addLayout(versions);

  QLabel* advice = plainLabel(QStringLiteral("We strongly recommend Updating, because updates usually fix bugs and add "
                                             "new features to your current version of ZUV."),
                              this);
  advice->setWordWrap(true);
  layout->addWidget(advice);

  layout->addWidget(plainLabel(QStringLiteral("New Features And Updates Since Your Version:"), this));
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("TreeView1"));
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  // Lets the view measure one row and use that height for the rest, which suits these single-line
  // texts.
  tree_->setUniformRowHeights(true);
  tree_->setMinimumSize(420, 200);
  layout->addWidget(tree_, 1);

  download_ = new QPushButton(QStringLiteral("Click to DOWNLOAD the Update (strongly recommended)"), this);
  download_->setObjectName(QStringLiteral("Command1"));
  download_->setDefault(true);
  // The address is read at click time, so a later setDownloadAddress still counts. Opening comes
  // before closing, so OpenFailed is emitted while the window is still up.
  connect(download_, &QPushButton::clicked, this, [this]() {
    openAddress(downloadAddress_);
    close();
  });
  layout->addWidget(download_);
  resize(520, 400);
}

void UpdateWindow::setVersions(const QString& yourVersion, const QString& newVersion) {
  yours_->setText(yourVersion);
  newer_->setText(newVersion);
}

void UpdateWindow::clearBuilds() { tree_->clear(); }

void UpdateWindow::addBuild(const Build& build) {
  // Passing the tree as parent appends the node and gives the tree ownership. Name "12" and title
  // "Fixes" show as "12 (Fixes)".
  auto* node = new QTreeWidgetItem(tree_, QStringList(build.name + QStringLiteral(" (") + build.title + u')'));
  // The changes belong to their node, so clearing the tree deletes them with it.
  for (const QString& change : build.changes) new QTreeWidgetItem(node, QStringList(change));
}

void UpdateWindow::finishBuilds() {
  // An empty tree has no first item to scroll to.
  if (tree_->topLevelItemCount() == 0) return;
  // Expanding comes first, so the scroll works on the final row positions.
  tree_->expandAll();
  tree_->scrollToItem(tree_->topLevelItem(0), QAbstractItemView::PositionAtTop);
}

void UpdateWindow::openAddress(const QString& address) {
  QString why;
  if (!OpenWebAddress(address, &why)) Q_EMIT OpenFailed(address, why);
}

}  // namespace ZUVNewsClient
