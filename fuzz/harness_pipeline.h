#pragma once
// Every command that rewrites a catalog through the block pipeline, run on
// the same catalog both ways: on pool threads with the background writer,
// and as one plain pass on the calling thread (a pool without threads). The
// files and results must agree byte for byte. Shared by the fuzz target and
// the unit test that runs it on random catalogs.
#include <QByteArray>
#include <QString>

namespace zuvfuzz {

// The bytes as a catalog's entry section behind a fixed folder section
// (Disc 1\, Disc 1\Sub\, Disc 2\ with IDs 00000001..00000003). The first
// three bytes choose the block size, which lines are selected, and how
// duplicates are answered. Returns "" or what differed.
QString RunPipelineInput(const QByteArray& data);

// The same with the choices given: a catalog made by the caller (any bytes),
// the block size, every k-th entry line selected, and the duplicate answer
// ("keepall", "delall", "keepold" or "delold").
QString RunPipelineCase(const QByteArray& catalog, qint64 blockSize, int selectEvery, const QString& duplicateAnswer);

}  // namespace zuvfuzz
