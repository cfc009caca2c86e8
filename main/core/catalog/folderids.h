#pragma once
#include <QString>

namespace zuv {

class Core;
class Prompter;

QString FormatFolderId(qint64 id);  // 8 digits, leading zeros

// The name, or "" after telling the user when it contains "\".
QString CheckFolderName(const QString& name, Prompter& prompter);
// Sets core.NextFolderId to the highest folder ID of the file plus one.
bool FindNextFolderId(Core& core, const QString& file, QString* error = nullptr);
// The next ID as 8 digits. Past 99999999 the user is warned and "" comes back:
// such a number cannot be stored and its last 8 digits may be in use.
QString NewFolderId(Core& core);

}  // namespace zuv
