#pragma once
#include <QList>
#include <QString>

#include <functional>

namespace zuv {

class Core;

// One row of the audio-CD wizard's track list.
struct AudioTrackRow {
  QString artist;      // "CDDB-Artist"
  QString title;       // "CDDB-Title"
  QString tag;         // the title before the last various-artists split
  bool checked = true; // only ticked rows are added
};

// The file name of the track at a position of the list (from 1): "Track07.cda".
QString AudioTrackFileName(int position);

// The separator of a compilation's titles: " / " when every title holds one,
// else " - ".
QString VariousArtistsSeparator(bool dashSeparated, bool slashSeparated);

// A compilation: every title holds the same separator, and the disc artist is
// the CD title (letter case aside) or begins with "various", "sampler" or
// "compilation".
bool IsCompilation(const QString& cdTitle, const QString& discArtist, bool dashSeparated, bool slashSeparated);

// Splits a row's title at its first separator (letter case aside) into artist
// and title, both trimmed; the title before the split goes into the tag. A
// title without the separator stays as it is.
void SplitVariousArtists(AudioTrackRow& row, const QString& separator);

// Where the tracks go.
struct AudioCdTarget {
  bool newFolder = true;  // "Create a new ZUV-folder for this CD"
  bool subData = true;    // "Add as sub-data of the selected ZUV-folder"
};

// "Add to ZUV" of the audio-CD wizard on the active document: the CD's
// folder (new, or the existing one of that path), then one entry per ticked
// row through AddEntry with the duplicate check on.
class AudioCdAdder {
 public:
  explicit AudioCdAdder(Core& core);

  // Rebuilds the document's views afterwards (refreshView).
  std::function<void()> refresh;

  // AddTracksToCatalog. The CD title is trimmed in place when a folder is
  // made for it. False (the wizard stays open) when the adding was refused
  // or the folder could not be written; nothing of the catalog changed then.
  bool AddTracksToCatalog(QString& cdTitle, const QList<AudioTrackRow>& rows, const AudioCdTarget& target,
                          const QString& device);
  // Deletes the scratch files of the folder merge.
  void KillTempFiles();

  int entriesWritten() const { return written_; }
  QString targetFolderId() const { return targetId_; }

 private:
  bool refuse(const QString& title, const QString& text);
  Core& core_;
  int written_ = 0;
  QString targetId_;
};

}  // namespace zuv
