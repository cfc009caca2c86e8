#pragma once
#include <QString>
#include <QTextDocument>

namespace zuv {

// A tooltip is shown as rich text whenever its text looks like markup, and
// there is no switch to turn that off. Catalog text (file names, tags, folder
// descriptions) and other outside text is therefore escaped into a paragraph
// that keeps its blanks, so it always reads exactly as it is.
inline QString PlainToolTip(const QString& text) {
  if (text.isEmpty() || !Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace zuv
