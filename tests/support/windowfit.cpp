#include "windowfit.h"

#include "flatlook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace zuvtest {

void UseOffscreenScreen(int width, int height) {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && !platform.startsWith("offscreen")) return;
  // The offscreen platform reads its screens from a file of its own.
  const QString path = QDir::temp().filePath(QStringLiteral("zuv-offscreen-%1x%2-%3.json")
                                                 .arg(width)
                                                 .arg(height)
                                                 .arg(QCoreApplication::applicationPid()));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  f.write(QStringLiteral("{\"screens\": [{\"name\": \"laptop\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                         "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
              .arg(width)
              .arg(height)
              .toUtf8());
  f.close();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

void ShowWithinScreen(QWidget* window) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  window->show();
  if (QLayout* l = window->layout()) l->activate();
  QApplication::processEvents();
  // A window manager grants no more than the screen, whatever the window asks.
  const QSize size = window->size().boundedTo(area.size());
  if (size != window->size()) window->resize(size);
  QRect frame = window->geometry();
  frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)));
  frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1)));
  window->move(frame.topLeft());
  if (QLayout* l = window->layout()) l->activate();
  QApplication::processEvents();
}

QSize LeastSize(const QWidget* control) {
  const QSizePolicy policy = control->sizePolicy();
  const QSize hint = control->sizeHint();
  const QSize minHint = control->minimumSizeHint();
  auto least = [](QSizePolicy::Policy p, int hintValue, int minHintValue) {
    if (p == QSizePolicy::Ignored) return 0;
    return (p & QSizePolicy::ShrinkFlag) ? minHintValue : std::max(hintValue, minHintValue);
  };
  QSize s(least(policy.horizontalPolicy(), hint.width(), minHint.width()),
          least(policy.verticalPolicy(), hint.height(), minHint.height()));
  s = s.boundedTo(control->maximumSize());
  if (control->minimumWidth() > 0) s.setWidth(control->minimumWidth());
  if (control->minimumHeight() > 0) s.setHeight(control->minimumHeight());
  return s.expandedTo(QSize(0, 0));
}

namespace {

// Parts a Qt control lays out itself (an item view's viewport and headers, a
// scroll area's bars, a combo's line edit): they follow their owner.
bool QtOwnPart(const QWidget* w) {
  if (w->objectName().startsWith(QLatin1String("qt_"))) return true;
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (qobject_cast<const QAbstractItemView*>(p)) return true;
    if (p->isWindow()) break;
  }
  return false;
}

void Collect(const QWidget* w, const QWidget* window, const std::function<bool(const QWidget*)>& skip,
             QStringList& out) {
  if (skip && skip(w)) return;
  const QSize least = LeastSize(w);
  if (w->width() < least.width() || w->height() < least.height())
    out << QStringLiteral("%1 (%2): %3x%4, needs %5x%6")
               .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
               .arg(w->width())
               .arg(w->height())
               .arg(least.width())
               .arg(least.height());
  for (const QObject* o : w->children()) {
    const auto* c = qobject_cast<const QWidget*>(o);
    if (!c || c->isWindow() || !c->isVisibleTo(window) || QtOwnPart(c)) continue;
    Collect(c, window, skip, out);
  }
}

}  // namespace

QStringList SqueezedChildren(const QWidget* window, const std::function<bool(const QWidget*)>& skip) {
  QStringList out;
  Collect(window, window, skip, out);
  return out;
}

bool InsideScreen(const QWidget* window) {
  return QGuiApplication::primaryScreen()->availableGeometry().contains(window->frameGeometry());
}

QStringList ButtonsThatLookLikeLabels(const QWidget* window) {
  QStringList out;
  QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
  if (auto* self = qobject_cast<QPushButton*>(const_cast<QWidget*>(window))) buttons.prepend(self);
  for (const QPushButton* b : buttons)
    if (b->isFlat() && !zuv::HasFlatButtonLook(b)) out << QStringLiteral("%1 (%2)").arg(b->objectName(), b->text());
  return out;
}

std::string Lines(const QStringList& findings) { return findings.join(u'\n').toStdString(); }

}  // namespace zuvtest
