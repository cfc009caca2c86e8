#pragma once
#include <QString>
#include <QStringList>

namespace zuv {

class Core;

// The value picker's seven categories, in list order.
const QStringList& PickerCategories();
// The category the picker starts with for a field name: the field itself
// when it is a category, else "Bitrate (kbps)".
QString PickerPreset(const QString& fieldName);

// The values of a category, in list order (an unknown category has none).
// "Style" reads styles.lst of the program folder line by line, writing the
// default style names first when the file is missing.
QStringList PickerValues(const Core& core, const QString& category);

// PickedValue from the picked texts in list order: each in double quotes,
// separated by one blank; empty when nothing was picked.
QString JoinPickedValues(const QStringList& picked);

}  // namespace zuv
