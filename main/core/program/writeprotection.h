#pragma once
#include <QString>

namespace zuv {

class Prompter;

// True when the caller must not write the file: it is write-protected and the
// user declined to lift that (or lifting it failed, which is reported).
bool EnsureWritable(const QString& path, Prompter& prompter);

}  // namespace zuv
