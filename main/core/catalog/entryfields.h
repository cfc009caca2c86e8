#pragma once
#include <QByteArrayView>
#include <QStringList>

#include "catalog/catalog.h"
#include "text/text.h"

namespace zuv {

// The first 8 characters of an entry line.
inline QByteArrayView EntryFolderId(QByteArrayView line) { return Sub(line, 0, kFolderIdLength); }
// Field n (1-based) of an entry line: the text between the n-th and the
// (n+1)-th separator after the folder ID, or up to the end of the line.
// Missing fields are empty; text before the first separator (a line whose
// separator after the ID is missing) and after a 23rd one is no field.
QByteArrayView EntryField(QByteArrayView line, int n);
// All 22 fields decoded (missing ones empty), by the same rule.
QStringList EntryFields(QByteArrayView line);

}  // namespace zuv
