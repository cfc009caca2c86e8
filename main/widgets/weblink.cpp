/*
 * Switches a label between a rich-text link and disabled plain text, rebuilding either from the
 * stored caption; the active flag also gates the focus handling.
 */
#include "weblink.h"

#include <QFocusEvent>

namespace zuv {

WebLink::WebLink(const QString& caption, QWidget* parent) : QLabel(parent), caption_(caption) { setActive(false); }

void WebLink::setActive(bool active) {
  active_ = active;
  if (active) {
    setTextFormat(Qt::RichText);
    // Escaped because the caption now sits inside markup; the plain branch needs none.
    setText(QStringLiteral("<a href=\"open\">%1</a>").arg(caption_.toHtmlEscaped()));
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  } else {
    setTextFormat(Qt::PlainText);
    setText(caption_);
    setTextInteractionFlags(Qt::NoTextInteraction);
  }
  setEnabled(active);
}

void WebLink::focusInEvent(QFocusEvent* event) {
  QLabel::focusInEvent(event);
  // Shift+Tab passes false, so the step to the link runs backwards; focus by mouse or from code
  // moves nothing.
  if (active_ && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason))
    focusNextPrevChild(event->reason() == Qt::TabFocusReason);
}

}  // namespace zuv
