#include "zuvnews.h"

#include "updatewindow.h"
#include "flatheader.h"
#include "newslists.h"
#include "webopen.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QFocusEvent>
#include <QToolButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

namespace ZUVNewsClient {
namespace {

constexpr int px(int twips) { return twips / ZUVNews::kTwipsPerPixel; }
constexpr int kStatusHeight = 18;
// The lists show their header and at least this many rows.
constexpr int kListRows = 3;
constexpr int kProgressWidth = 100;
constexpr int kAddressRole = Qt::UserRole + 1;
const QString kWelcomeText = QStringLiteral("Welcome to the ZUV-news client");

QTreeWidget* makeList(const char* name, const QStringList& columns, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setColumnCount(int(columns.size()));
  list->setHeaderLabels(columns);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setAllColumnsShowFocus(true);
  list->header()->setStretchLastSection(true);
  list->header()->setMinimumSectionSize(40);
  list->hide();
  return list;
}

// A tooltip is read as rich text whenever it looks like markup. A server's
// texts are shown as they are: such a text is escaped into a paragraph that
// keeps its blanks.
QString plainToolTip(const QString& text) {
  if (text.isEmpty() || !Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// A button of the bar: a tool button, framed like a push button (with the
// style's hover and focus) but low enough for the strip's 22-pixel row.
QToolButton* makeBarButton(const QString& caption, const char* name, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

// The home page link of the strip: a link while there is a page to open,
// plain grey text otherwise. The Tab key that reaches it highlights the link
// itself (a plain QLabel takes the focus first and the link only at the next
// Tab), so Enter opens it at once.
class HomeLink : public QLabel {
 public:
  HomeLink(const QString& caption, QWidget* parent) : QLabel(parent), caption_(caption) { setActive(false); }

  void setActive(bool active) {
    if (active) {
      setTextFormat(Qt::RichText);
      setText(QStringLiteral("<a href=\"home\">%1</a>").arg(caption_.toHtmlEscaped()));
      setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    } else {
      setTextFormat(Qt::PlainText);
      setText(caption_);
      setTextInteractionFlags(Qt::NoTextInteraction);
    }
    setEnabled(active);
  }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLabel::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
      focusNextPrevChild(event->reason() == Qt::TabFocusReason);
  }

 private:
  QString caption_;
};

}  // namespace

ZUVNews::ZUVNews(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ZUVNews"));

  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("Picture1"));
  tabs_ = new QTabBar(panel_);
  tabs_->setObjectName(QStringLiteral("TabStrip1"));
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  // Tabs that fit the bar's 22-pixel top row.
  tabs_->setStyleSheet(QStringLiteral(
      "QTabBar::tab { height: %1px; padding: 0 10px; margin: 1px 2px 0 0; border: 1px solid palette(mid);"
      " border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px; background: palette(base); }"
      "QTabBar::tab:!selected { margin-top: 4px; height: %2px; background: palette(button); }"
      "QTabBar::tab:!selected:hover { background: palette(light); }")
                           .arg(px(kButtonTwips) - 4)
                           .arg(px(kButtonTwips) - 7));
  tabs_->addTab(QStringLiteral("News"));
  tabs_->addTab(QStringLiteral("Links"));
  tabs_->addTab(QStringLiteral("Updates"));
  connect(tabs_, &QTabBar::currentChanged, this, [this]() { refreshCaptions(); });
  connect(tabs_, &QTabBar::tabBarClicked, this, [this]() { refreshCaptions(); });

  lists_[0] = makeList("ListView1", {QStringLiteral("Name")}, panel_);
  lists_[1] = makeList("ListView2", {QStringLiteral("Name"), QStringLiteral("Info")}, panel_);
  lists_[2] = makeList("ListView3", {QStringLiteral("Name")}, panel_);
  lists_[1]->header()->resizeSection(0, 300);
  for (int i = 0; i < 3; ++i)
    connect(lists_[i], &QTreeWidget::itemClicked, this, [this, i](QTreeWidgetItem* item) { listClicked(item, i); });

  statusRow_ = new QWidget(panel_);
  statusRow_->setObjectName(QStringLiteral("StatusBar1"));
  statusText_ = new QLabel(statusRow_);
  statusText_->setObjectName(QStringLiteral("statustext"));
  statusText_->setTextFormat(Qt::PlainText);
  statusText_->setText(kWelcomeText);
  statusText_->setIndent(4);
  progress_ = new QProgressBar(statusRow_);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  // A thin bar: it shows no text, so it needs no room for one.
  progress_->setFixedHeight(kStatusHeight - 6);

  strip_ = new QWidget(this);
  strip_->setObjectName(QStringLiteral("Picture2"));
  auto* stripLayout = new QHBoxLayout(strip_);
  stripLayout->setContentsMargins(2, 0, 2, 0);
  stripLayout->setSpacing(2);
  homeLink_ = new HomeLink(QStringLiteral("ZUV on the Web"), strip_);
  homeLink_->setObjectName(QStringLiteral("homelink"));
  homeLink_->setIndent(6);
  connect(homeLink_, &QLabel::linkActivated, this, [this]() { openAddress(homePage_); });
  stripLayout->addWidget(homeLink_);
  const char* const names[3] = {"newsbttn", "linksbttn", "updatesbttn"};
  for (int i = 0; i < 3; ++i) {
    stripButtons_[i] = makeBarButton(QString(), names[i], strip_);
    connect(stripButtons_[i], &QToolButton::clicked, this, [this, i]() { openOnTab(i); });
    stripLayout->addWidget(stripButtons_[i]);
  }
  stripLayout->addStretch(1);
  stripLabel_ = new QLabel(QStringLiteral("ZUV News-Client"), strip_);
  stripLabel_->setObjectName(QStringLiteral("Label1"));
  stripLayout->addWidget(stripLabel_);
  strip_->hide();

  minimizeButton_ = makeBarButton(QStringLiteral("X"), "closenewsbarbttn", this);
  minimizeButton_->setFixedSize(px(kButtonTwips), px(kButtonTwips));
  minimizeButton_->setToolTip(QStringLiteral("Minimise or open the news bar"));
  connect(minimizeButton_, &QToolButton::clicked, this, &ZUVNews::toggleMinimized);

  retryTimer_ = new QTimer(this);
  retryTimer_->setObjectName(QStringLiteral("Timer_DOWNFAILED"));
  retryTimer_->setInterval(kRetryMs);
  connect(retryTimer_, &QTimer::timeout, this, &ZUVNews::retryNewsList);

  // The bar is initialised: its download object, open, flat lists.
  downloader_ = std::make_unique<Ferrolink::AsyncTransfer>();
  connect(downloader_.get(), &Ferrolink::AsyncTransfer::FileReadComplete, this, &ZUVNews::onDownloadComplete);
  connect(downloader_.get(), &Ferrolink::AsyncTransfer::FileReadProgress, this, &ZUVNews::onDownloadProgress);
  minimized = false;
  Flattener();

  setMinimumWidth(px(kButtonTwips) * 4);
  openHeight_ = openHeightNeeded();
  setFixedHeight(openHeight_);
  setAddresses(QString(), QString(), QString());
  refreshCaptions();
}

ZUVNews::~ZUVNews() = default;

QSize ZUVNews::sizeHint() const { return QSize(px(kDesignWidthTwips), height()); }

void ZUVNews::setAddresses(const QString& newsServer, const QString& buildServer, const QString& homePage) {
  newsServer_ = newsServer;
  buildServer_ = buildServer;
  homePage_ = homePage;
  // A link only where there is a page to open.
  static_cast<HomeLink*>(homeLink_)->setActive(OpenableAddress(homePage_).isValid());
}

void ZUVNews::Flattener() {
  for (QTreeWidget* list : findChildren<QTreeWidget*>()) {
    auto header = std::make_unique<FlatHeader>();
    header->Attach(list);
    header->ThinBorder(list, true);
    header->FlatScrollBars(list, false);
    flatHeaders_.push_back(std::move(header));
  }
}

void ZUVNews::NEWSCLIENT_Init(bool startMinimized, const QString& CurrentMajor, const QString& CurrentMinor,
                              const QString& CurrentRelease) {
  CURRENT_Major = CurrentMajor;
  CURRENT_Minor = CurrentMinor;
  CURRENT_Release = CurrentRelease;
  AUTOUPDATE_ALREADYSHOWN = false;
  if (startMinimized && !minimized) toggleMinimized();
  const double seconds = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
  URL_NEWS = NewsListAddress(newsServer_, seconds);
  requestNewsList();
  refreshCaptions();
  layoutBar();
}

void ZUVNews::requestNewsList() {
  // Without a news server there is nothing to fetch: the bar keeps its
  // welcome text. A request that is still running is not repeated.
  if (URL_NEWS.isEmpty()) return;
  downloader_->DownloadFile(QStringLiteral("NEWS"), URL_NEWS, Ferrolink::AsByteArray,
                            QDateTime::currentDateTime().toString(Qt::ISODate));
}

void ZUVNews::requestBuildList() {
  const QString address = BuildListAddress(buildServer_, CURRENT_Release);
  if (address.isEmpty()) return;
  downloader_->DownloadFile(QStringLiteral("BUILDLIST"), address, Ferrolink::AsByteArray,
                            QDateTime::currentDateTime().toString(Qt::ISODate));
}

void ZUVNews::onDownloadComplete(const QString& fileKey, qint32, const Ferrolink::AsyncProp& prop, const QString&) {
  if (fileKey == QLatin1String("NEWS")) readNewsList(prop);
  else if (fileKey == QLatin1String("BUILDLIST")) readBuildList(prop);
}

void ZUVNews::onDownloadProgress(const QString&, qint32, const Ferrolink::AsyncProp&, const QString&) {}

void ZUVNews::readNewsList(const Ferrolink::AsyncProp& prop) {
  QString why;
  const QVariant content = prop.Value(&why);
  if (!content.isValid()) {
    tellFetchFailed(why);
    armRetry();
    return;
  }
  const NewsList list = ParseNewsList(content.toByteArray());
  for (QTreeWidget* l : lists_) l->clear();
  auto addRows = [](QTreeWidget* target, const QList<NewsEntry>& entries) {
    for (const NewsEntry& e : entries) {
      auto* item = new QTreeWidgetItem(target, QStringList(e.text));
      item->setData(0, kAddressRole, e.address);
      item->setToolTip(0, plainToolTip(e.text));
    }
  };
  addRows(lists_[0], list.news);
  addRows(lists_[2], list.updates);
  for (const LinkEntry& e : list.links) {
    auto* item = new QTreeWidgetItem(lists_[1], QStringList{e.text, e.description});
    item->setData(0, kAddressRole, e.address);
    item->setToolTip(0, plainToolTip(e.text));
    item->setToolTip(1, plainToolTip(e.description));
  }
  for (const VersionAnnouncement& a : list.announcements) {
    ACT_MAJOR = a.major;
    ACT_MINOR = a.minor;
    ACT_RELEASE = a.release;
    ACT_URL = a.url;
    versionCheck();
  }
  // The captions follow the lists also when the list broke off part-way.
  refreshCaptions();
  if (!list.complete) {
    tellFetchFailed(QStringLiteral("the news list it sent could not be read"));
    armRetry();
  } else {
    setStatusText(kWelcomeText);
  }
}

void ZUVNews::tellFetchFailed(const QString& why) {
  QString reason = why.trimmed();
  while (reason.endsWith(u'.')) reason.chop(1);
  QString text = QStringLiteral("The news server could not be reached");
  if (!reason.isEmpty()) text += QStringLiteral(" (") + reason + u')';
  text += QStringLiteral("; the news bar tries again in %1 seconds.").arg(kRetryMs / 1000);
  setStatusText(text);
}

void ZUVNews::setStatusText(const QString& text) {
  statusText_->setText(text);
  // The line may be cut at the bar's width; the tooltip has it all.
  statusText_->setToolTip(text == kWelcomeText ? QString() : plainToolTip(text));
}

void ZUVNews::versionCheck() {
  if (!IsNewerRelease(VersionAnnouncement{ACT_MAJOR, ACT_MINOR, ACT_RELEASE, ACT_URL}, CURRENT_Release)) return;
  UpdateWindow* window = ensureUpdateWindow();
  window->setVersions(CURRENT_Major + u'.' + CURRENT_Minor + u'.' + CURRENT_Release,
                      ACT_MAJOR + u'.' + ACT_MINOR + u'.' + ACT_RELEASE);
  window->setDownloadAddress(ACT_URL);
  if (!AUTOUPDATE_ALREADYSHOWN) {
    requestBuildList();
    AUTOUPDATE_ALREADYSHOWN = true;
    showUpdateWindow();
  }
}

void ZUVNews::showUpdateWindow() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != updateWindow_) {
    if (!updateWindowWait_) {
      updateWindowWait_ = new QTimer(this);
      updateWindowWait_->setInterval(300);
      connect(updateWindowWait_, &QTimer::timeout, this, [this]() {
        QWidget* m = QApplication::activeModalWidget();
        if (m && m != updateWindow_) return;
        updateWindowWait_->stop();
        showUpdateWindow();
      });
    }
    updateWindowWait_->start();
    return;
  }
  UpdateWindow* window = ensureUpdateWindow();
  // In the middle of the screen: at start-up the host window may not have
  // its final place yet.
  if (QScreen* screen = this->window()->screen()) {
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
  }
  window->show();
}

UpdateWindow* ZUVNews::ensureUpdateWindow() {
  if (!updateWindow_) {
    updateWindow_ = new UpdateWindow(this);
    connect(updateWindow_, &UpdateWindow::OpenFailed, this, &ZUVNews::OpenFailed);
  }
  return updateWindow_;
}

void ZUVNews::readBuildList(const Ferrolink::AsyncProp& prop) {
  const QVariant content = prop.Value();
  if (!content.isValid()) {
    armRetry();
    return;
  }
  const BuildList list = ParseBuildList(content.toByteArray());
  UpdateWindow* window = ensureUpdateWindow();
  window->clearBuilds();
  for (const Build& b : list.builds) window->addBuild(b);
  window->finishBuilds();
  if (!list.complete) armRetry();
}

void ZUVNews::armRetry() { retryTimer_->start(); }

void ZUVNews::retryNewsList() {
  retryTimer_->stop();
  requestNewsList();
}

void ZUVNews::refreshCaptions() {
  for (QTreeWidget* l : lists_) l->hide();
  const QString captions[3] = {QStringLiteral("News (%1)").arg(lists_[0]->topLevelItemCount()),
                               QStringLiteral("Links (%1)").arg(lists_[1]->topLevelItemCount()),
                               QStringLiteral("Updates (%1)").arg(lists_[2]->topLevelItemCount())};
  for (int i = 0; i < 3; ++i) {
    stripButtons_[i]->setText(captions[i]);
    tabs_->setTabText(i, captions[i]);
  }
  const int current = tabs_->currentIndex();
  if (current >= 0 && current < 3) lists_[current]->show();
}

void ZUVNews::listClicked(QTreeWidgetItem* item, int) {
  // A row without an address is a headline only: nothing to open.
  if (!item) return;
  const QString address = item->data(0, kAddressRole).toString();
  if (!address.trimmed().isEmpty()) openAddress(address);
}

void ZUVNews::openAddress(const QString& address) {
  QString why;
  if (!OpenWebAddress(address, &why)) Q_EMIT OpenFailed(address, why);
}

void ZUVNews::toggleMinimized() { setMinimized(!minimized); }

void ZUVNews::setMinimized(bool shrink) {
  panel_->setVisible(!shrink);
  strip_->setVisible(shrink);
  minimizeButton_->setText(shrink ? QStringLiteral("<") : QStringLiteral("X"));
  minimized = shrink;
  const int h = shrink ? px(kMinimizedHeightTwips) : openHeight_;
  if (height() == h) {
    setFixedHeight(h);
    return;
  }
  // A visible bar gets its resize event at once and lays itself out there;
  // a hidden one would only hear of it when shown, so it is laid out now.
  const bool laidOutByResize = isVisible();
  setFixedHeight(h);
  if (!laidOutByResize) layoutBar();
}

void ZUVNews::openOnTab(int tab) {
  toggleMinimized();
  tabs_->setCurrentIndex(tab);
  refreshCaptions();
}

void ZUVNews::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutBar();
}

int ZUVNews::statusHeight() const { return std::max(kStatusHeight, statusText_->sizeHint().height() + 2); }

int ZUVNews::openHeightNeeded() {
  // The designed height, or more where the font needs it: the tab row, a list
  // with its header and a few rows, the status line.
  int list = 0;
  for (QTreeWidget* l : lists_) {
    const int rows = kListRows * (l->fontMetrics().height() + 2);
    const int least = std::max(l->minimumSizeHint().height(), l->header()->sizeHint().height() + rows + 2 * l->frameWidth());
    l->setMinimumHeight(least);
    list = std::max(list, least);
  }
  return std::max(px(kOpenHeightTwips), px(kButtonTwips) + list + statusHeight());
}

void ZUVNews::layoutBar() {
  const int w = width();
  const int h = height();
  const int button = minimizeButton_->width();
  panel_->setGeometry(0, 0, w, openHeight_);
  minimizeButton_->move(w - button, 0);
  minimizeButton_->raise();
  tabs_->setGeometry(0, 0, std::max(0, w - button), px(kButtonTwips));
  // The panel's inside: lists under the tabs, the status line at the bottom
  // with the progress bar at its right end.
  const int panelHeight = panel_->height();
  const int listTop = px(kButtonTwips);
  const int status = statusHeight();
  const int listHeight = std::max(0, panelHeight - listTop - status);
  for (QTreeWidget* l : lists_) l->setGeometry(0, listTop, w, listHeight);
  statusRow_->setGeometry(0, panelHeight - status, w, status);
  const int barWidth = std::min(kProgressWidth, w / 3);
  progress_->setGeometry(w - barWidth - 2, (status - progress_->height()) / 2, barWidth, progress_->height());
  statusText_->setGeometry(0, 0, std::max(0, w - barWidth - 4), status);
  strip_->setGeometry(0, 0, std::max(0, w - button), std::min(h, px(kMinimizedHeightTwips)));
  Q_EMIT Resize();
}

}  // namespace ZUVNewsClient
