#pragma once
#include <QChar>
#include <QString>
#include <QStringView>

#include <array>

namespace zuv {

// What the enabling rule does with one toolbar button or drop-down entry.
enum class MaskVerdict { Enable, Disable, Unchanged };

// The four state letters of the active window: "d" a document is active,
// "e" entries are selected, "f" a folder is selected, "0" otherwise.
using SelectionState = std::array<QChar, 4>;

// Decides a button by its tag, whose first four characters are its mask
// ("dfxx_folder_delete"). "xxxx" is always enabled; otherwise the button needs
// as many state letters found in the mask as the mask has non-"x" positions.
// With quicklist (only the entry list changed) a mask naming "f" is left as
// it is, so folder buttons keep their state.
MaskVerdict EvaluateEnableMask(QStringView tag, const SelectionState& state, bool quicklist);

// The command a tag carries: everything after its first five characters,
// lower-cased ("xxxx_document_new" -> "document_new"; "xxx_" -> "").
QString TagCommand(QStringView tag);

}  // namespace zuv
