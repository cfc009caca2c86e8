#pragma once
#include "program/prompter.h"

#include <QString>

class QWidget;

namespace zuv {

// The question after a failed file operation during a scan ("ZUV - Error!!!").
// An error the program can name offers Abort, Retry and Ignore; any other only
// Retry and Cancel, and Cancel counts as Abort. Closing the box counts as
// Abort or Cancel. A carriage return in the text starts a new line; the text
// is shown as plain text.
FileErrorAnswer ShowScanErrorDialog(QWidget* parent, const QString& title, const QString& text, bool knownError);

}  // namespace zuv
