#pragma once
// ZUVNews: the news bar docked in the main window. It downloads the news
// list through Ferrolink, shows news, links and update notices in three
// tabbed lists, opens an entry's address when it is clicked, can shrink to a
// thin strip, and shows the update window when a newer release is announced.
#include "zuvnews_global.h"

#include "asynctransfer.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QTabBar;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ZUVNewsClient {

class UpdateWindow;
class FlatHeader;

class ZUVNEWS_EXPORT ZUVNews : public QWidget {
  Q_OBJECT
 public:
  // Sizes are designed in twips, shown at 15 twips per pixel.
  static constexpr int kTwipsPerPixel = 15;
  static constexpr int kDesignWidthTwips = 11220;
  static constexpr int kOpenHeightTwips = 1500;
  static constexpr int kMinimizedHeightTwips = 330;
  static constexpr int kButtonTwips = 330;
  static constexpr int kRetryMs = 10000;

  explicit ZUVNews(QWidget* parent = nullptr);
  ~ZUVNews() override;

  // --- public values
  QString URL_NEWS;                       // the news list's address, set by NEWSCLIENT_Init
  bool minimized = false;                 // the bar is shrunk to its strip
  bool AUTOUPDATE_ALREADYSHOWN = false;   // the update window was shown since NEWSCLIENT_Init
  QString ACT_MAJOR, ACT_MINOR, ACT_RELEASE, ACT_URL;  // newest version, as announced
  QString CURRENT_Major, CURRENT_Minor, CURRENT_Release;  // the running program's version

  // The host's settings: the news server, the build server and the maker's
  // home page. With an empty news server the bar downloads nothing and just
  // shows its welcome text; with an empty build server no build list is
  // fetched. Set before NEWSCLIENT_Init.
  void setAddresses(const QString& newsServer, const QString& buildServer, const QString& homePage);

  // The start-up call: the running version, the saved minimised state; then
  // the news list is requested and the bar laid out (raising Resize).
  void NEWSCLIENT_Init(bool minimized = false, const QString& CurrentMajor = QString(),
                       const QString& CurrentMinor = QString(), const QString& CurrentRelease = QString());

  // The download object's signals: a finished news or build list is read.
  void onDownloadComplete(const QString& fileKey, qint32 fileType, const Ferrolink::AsyncProp& prop,
                          const QString& data);
  void onDownloadProgress(const QString& fileKey, qint32 fileType, const Ferrolink::AsyncProp& prop,
                          const QString& data);

  // The flat look of the lists; run once when the bar is made.
  void Flattener();

  // The minimise button: shrinks the bar to its strip or opens it again.
  void toggleMinimized();
  // A count button of the strip: opens the bar on that tab (0 news, 1 links,
  // 2 updates).
  void openOnTab(int tab);
  // The retry timer fired: ask for the news list again.
  void retryNewsList();

  // The height of the open bar: the designed 1500 twips, or what its tab
  // row, lists and status line need where the font wants more.
  int openHeight() const { return openHeight_; }
  // The bar's height and width in twips.
  int Height() const { return height() * kTwipsPerPixel; }
  int Width() const { return width() * kTwipsPerPixel; }

  // --- the bar's parts (for the host's layout and for tests)
  QToolButton* minimizeButton() const { return minimizeButton_; }
  QTabBar* tabStrip() const { return tabs_; }
  QTreeWidget* newsList() const { return lists_[0]; }
  QTreeWidget* linksList() const { return lists_[1]; }
  QTreeWidget* updatesList() const { return lists_[2]; }
  QLabel* statusLine() const { return statusText_; }
  QWidget* mainPanel() const { return panel_; }
  QWidget* minimizedStrip() const { return strip_; }
  QToolButton* stripButton(int tab) const { return stripButtons_[tab]; }
  // The home page link of the strip (greyed plain text without a page).
  QLabel* homeLink() const { return homeLink_; }
  QTimer* retryTimer() const { return retryTimer_; }
  // The update window, once it was needed; null before.
  UpdateWindow* updateWindow() const { return updateWindow_; }

  QSize sizeHint() const override;

 Q_SIGNALS:
  // Raised at the end of every layout of the bar; the host sizes its
  // container to the bar's height.
  void Resize();
  // Declared for hosts that listen; the bar never raises it.
  void CommandExecution();
  // A click meant to open an address (a row, the home page link, the update
  // window's download button) opened nothing: the address and why. The host
  // tells the user.
  void OpenFailed(const QString& address, const QString& why);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void requestNewsList();
  void requestBuildList();
  void readNewsList(const Ferrolink::AsyncProp& prop);
  void readBuildList(const Ferrolink::AsyncProp& prop);
  void versionCheck();
  void armRetry();
  // The status line after a failed news fetch, until one succeeds.
  void tellFetchFailed(const QString& why);
  void setStatusText(const QString& text);
  void refreshCaptions();
  void layoutBar();
  int openHeightNeeded();
  int statusHeight() const;
  void setMinimized(bool shrink);
  void listClicked(QTreeWidgetItem* item, int list);
  void openAddress(const QString& address);
  UpdateWindow* ensureUpdateWindow();
  void showUpdateWindow();

  QString newsServer_, buildServer_, homePage_;
  std::unique_ptr<Ferrolink::AsyncTransfer> downloader_;
  std::vector<std::unique_ptr<FlatHeader>> flatHeaders_;

  QWidget* panel_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QTreeWidget* lists_[3] = {nullptr, nullptr, nullptr};
  QWidget* statusRow_ = nullptr;
  QLabel* statusText_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QWidget* strip_ = nullptr;
  QLabel* homeLink_ = nullptr;
  QToolButton* stripButtons_[3] = {nullptr, nullptr, nullptr};
  QLabel* stripLabel_ = nullptr;
  QToolButton* minimizeButton_ = nullptr;
  QTimer* retryTimer_ = nullptr;
  int openHeight_ = 0;
  UpdateWindow* updateWindow_ = nullptr;
  // Waits for the host's modal window (its start window, a question) to go
  // before the update window shows: until then it could not be used.
  QTimer* updateWindowWait_ = nullptr;
};

}  // namespace ZUVNewsClient
