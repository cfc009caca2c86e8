#pragma once
#include "catalog/catalog.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

namespace zuv {

struct Options;

// The 22 columns of an entry list, 0-based, in record order.
enum EntryColumn {
  ColName = 0, ColSize, ColPath, ColMediumId, ColReadOnly, ColMediumDescription, ColDate,
  ColContentType, ColTitle, ColArtist, ColAlbum, ColGenre, ColProducer, ColStyles, ColTrack,
  ColYear, ColComment, ColDescription, ColLength, ColBitrate, ColFrequency, ColMode
};

// An entry line cut the way the entry list reads it: the part after the
// 8-character folder ID is split at the field separator into pieces 0..22;
// piece 0 (before the first separator) is not shown. When the separators run
// out, every remaining piece repeats the rest of the line, so a short line
// shows its last field in every later column, and fields past the 22nd are
// never shown.
struct EntryPieces {
  std::array<QByteArrayView, kEntryFieldCount + 1> piece{};
  // Field n (1-based, 1..22).
  QByteArrayView field(int n) const { return piece[size_t(n)]; }
};
EntryPieces SplitEntryPieces(QByteArrayView line);
// Piece k alone (k = 1..22 is field k), by the same rule.
QByteArrayView EntryPiece(QByteArrayView line, int k);

// The texts an entry list shows for one entry line, column by column, with
// the display rules: zero-padded size in digit groups, "Yes"/"No" for the
// read-only flag, the content type as the icon lookup leaves it, empty track
// and year for 0, "n/a" for a length, bitrate or frequency of exactly "0" and
// for an empty mode; icon is the content-type icon number of the row.
struct EntryDisplay {
  std::array<QString, kEntryFieldCount> text;
  int icon = 0;
};
EntryDisplay DisplayEntry(QByteArrayView line, const Options& options);

// True when the bytes are valid UTF-8 (a line that is not comes from a catalog
// written on Windows and is read as Windows-1252).
bool IsUtf8(QByteArrayView bytes);

// The number the size column of an entry line stands for (the stored size
// under its display rule; 0 when it is not a number).
double EntrySizeValue(QByteArrayView line);

// Single display rules, for tests and for the sort keys.
QString DisplaySize(QStringView stored);
QString DisplayTrack(const QString& stored, const Options& options);
QString DisplayYear(const QString& stored);

}  // namespace zuv
