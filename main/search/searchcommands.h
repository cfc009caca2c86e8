#pragma once
#include "searchwindow.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMdiArea;
class QMdiSubWindow;

namespace zuv {

class ChildWindow;
class Core;

// The program's one search window: made when the "document_find" command
// first needs it, a child window of the main window's area, unloaded when it
// is closed (the next command makes a new one with an empty result).
class SearchWindows : public QObject {
  Q_OBJECT
 public:
  SearchWindows(Core& core, QMdiArea* area, SearchHost host, QObject* parent = nullptr);

  // Gives a new child window its place and size in the area (the main
  // window's rule for child windows); unset: three quarters of the area at
  // its corner.
  std::function<void(QMdiSubWindow*)> placeChild;

  SearchWindow* window() const { return window_; }
  // The search command's part on the search window: loaded when it is not,
  // its source list refreshed with the caption chosen, shown and activated.
  SearchWindow* open(const QString& caption);

 private:
  Core& core_;
  QMdiArea* area_;
  SearchHost host_;
  QPointer<SearchWindow> window_;
  QPointer<QMdiSubWindow> sub_;
};

// "pathmnu10" / "folder_find": the folder finder, modal over the owner, on
// the active child window when it is a document window.
void ShowFolderFinder(Core& core, ChildWindow* active, QWidget* owner);

}  // namespace zuv
