#include "newsbarhost.h"

#include "mainwindow.h"

#include "opening/openfailures.h"
#include "program/core.h"
#include "program/prompter.h"
#include "program/weblinks.h"

#include "zuvnews.h"

namespace zuv {

ZUVNewsClient::ZUVNews* StartNewsBar(MainWindow& main, bool minimized, const QString& major, const QString& minor,
                                     const QString& release) {
  Core& core = main.core();
  auto* bar = new ZUVNewsClient::ZUVNews;
  bar->setAddresses(core.ReadIni(QLatin1String(kNewsServerKey), QString()).toString().trimmed(),
                    core.ReadIni(QLatin1String(kBuildServerKey), QString()).toString().trimmed(),
                    HomePageAddress(core));
  main.setNewsBar(bar);
  // ZUVNews1_Resize: the strip is as tall as the bar; the bar's state is
  // what the close handler writes back.
  QObject::connect(bar, &ZUVNewsClient::ZUVNews::Resize, &main, [&main, bar]() {
    main.newsContainer()->setFixedHeight(bar->height());
    main.newsMinimized = bar->minimized;
  });
  // A click in the bar that opened nothing is told, once per click.
  QObject::connect(bar, &ZUVNewsClient::ZUVNews::OpenFailed, &main, [&core](const QString& address, const QString& why) {
    core.prompter().tell(QLatin1String(kCannotOpenTitle), CannotOpenAddressText(address, why), MsgIcon::Exclamation);
  });
  bar->NEWSCLIENT_Init(minimized, major, minor, release);
  return bar;
}

}  // namespace zuv
