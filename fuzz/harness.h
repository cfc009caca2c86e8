#pragma once
// What the fuzz targets do with one input, shared with the unit test that
// replays the inputs kept in tests/data/fuzz/. Each function runs the readers
// of one family on the bytes and checks the promises that hold for any input;
// it returns "" or the promise that was broken.
#include <QByteArray>
#include <QString>

namespace zuvfuzz {

// The bytes as a catalog file: folder and entry readers, the entry index, the
// duplicate check (which may remove one line), the header update and the
// merge in both directions.
QString RunCatalogInput(const QByteArray& data);

// The bytes as zuv.ini: reads of every option, LoadOptions, a write and the
// read-back of what was written.
QString RunSettingsInput(const QByteArray& data);

// The bytes as a plug-in and an add-on declaration: the parser's verdicts keep
// their rules, LoadPlugins and LoadAddOns tell once per refusal and write
// lists that read back as exactly the accepted declarations.
QString RunDeclarationInput(const QByteArray& data);
// The bytes as a search: the first line chooses the field, the operator, the
// word mode and the case (its first four bytes) and holds the search text
// (the rest); the other lines are entry lines. Checks the word splitter's
// promises, and that the block scan of the search finds exactly the lines
// that the line matcher calls hits (and, removing, the others).
QString RunSearchInput(const QByteArray& data);

}  // namespace zuvfuzz
