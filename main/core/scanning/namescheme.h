#pragma once
#include <QString>

namespace zuv {

struct Options;

// What a file's name and its folder's name say by the file-name scheme.
struct SchemeFields {
  QString track, title, artist, album, producer;
  bool operator==(const SchemeFields& o) const {
    return track == o.track && title == o.title && artist == o.artist && album == o.album && producer == o.producer;
  }
};

// The k-th (from 1) "-"-separated part of the scheme, trimmed and upper-cased;
// "NONE" when the scheme has fewer parts. A scheme ending in "-" has no empty
// last part; an empty scheme has one empty part.
QString SchemeToken(const QString& scheme, int k);

// The number of digits 0 to 9 the text starts with, but at least 2.
int LeadingDigitCount(const QString& text);

// Gives a name part that its own scheme position could not take to the first
// position whose field is still empty; failing that, to the first empty of
// artist, title, producer and album; failing that, it is dropped.
void AssignNamePart(const QString& part, const QString& scheme, SchemeFields& fields);

// Reads artist, title, album, producer and track from the file's name by the
// scheme SCANSCHEME, and the album (and possibly the artist) from its folder's
// name when ALLOWFOLDERSCAN is on. Native paths ("/...") and Windows paths
// ("C:\...") are both understood.
SchemeFields ParseNameByScheme(const QString& path, const Options& options);

}  // namespace zuv
