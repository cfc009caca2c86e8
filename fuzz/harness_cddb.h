#pragma once
// What the CDDB fuzz target does with one input (shared with the unit test
// that replays the inputs kept in tests/data/fuzz/cddb/). Returns "" or the
// promise that was broken.
#include <QByteArray>
#include <QString>

namespace zuvfuzz {

// The first byte chooses: even, the rest is a server's side of the dialogue,
// fed in pieces whose sizes come from the input; odd, the rest is a table of
// contents (track count, then three bytes per start and the lead-out) for the
// disc ID and query line.
QString RunCddbInput(const QByteArray& data);

}  // namespace zuvfuzz
