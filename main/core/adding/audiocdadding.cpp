/*
 * Turns the ticked rows of an audio CD's track list into catalog entries, settling the target
 * folder first and writing the entries second. The target is the selected folder, an existing
 * folder with the CD's path, or a new one whose record goes through a scratch file and TreeAdder's
 * merge. A refusal can only come before the first entry is written. The free functions work on
 * titles alone, telling a compilation from its separator and disc artist and splitting its titles.
 */
#include "adding/audiocdadding.h"

#include "adding/treeadding.h"

#include "catalog/addentry.h"
#include "catalog/entrybuilding.h"
#include "catalog/folderids.h"
#include "catalog/foldersection.h"
#include "program/core.h"
#include "program/prompter.h"
#include "text/text.h"

#include <QFile>

namespace zuv {
namespace {
const QString kTempToc = QStringLiteral("temptoc.tmp");
// The folder kind "Audio/MP CD".
constexpr int kAudioCdImage = 8;
}  // namespace

QString AudioTrackFileName(int position) {
  // Pads by keeping the last two characters: 7 gives "007" and then "07", 12 gives "0012" and then
  // "12". Two digits cover the 99 tracks an audio CD can hold.
  return QStringLiteral("Track") + (QStringLiteral("00") + QString::number(position)).right(2) + QStringLiteral(".cda");
}

QString VariousArtistsSeparator(bool dashSeparated, bool slashSeparated) {
  // The slash wins when both flags are set.
  if (slashSeparated) return QStringLiteral(" / ");
  if (dashSeparated) return QStringLiteral(" - ");
  return QString();
}

bool IsCompilation(const QString& cdTitle, const QString& discArtist, bool dashSeparated, bool slashSeparated) {
  if (!dashSeparated && !slashSeparated) return false;
  // Only the beginning is compared, so "Various Artists" matches through its first seven letters.
  // An empty title and an empty artist count as equal.
  const QString artist = discArtist.toLower();
  return cdTitle.toLower() == artist || artist.left(7) == QLatin1String("various") ||
         artist.left(7) == QLatin1String("sampler") || artist.left(11) == QLatin1String("compilation");
}

void SplitVariousArtists(AudioTrackRow& row, const QString& separator) {
  const QString t = row.title;
  row.tag = t;
  // An empty separator would be found at position 0, so it is treated as not found. With " - ",
  // the title "A - B - C" becomes artist "A" and title "B - C", while the tag keeps the whole
  // text.
  const qsizetype at = separator.isEmpty() ? -1 : t.indexOf(separator, 0, Qt::CaseInsensitive);
  if (at < 0) return;
  row.artist = t.left(at).trimmed();
  row.title = t.mid(at + separator.size()).trimmed();
}

AudioCdAdder::AudioCdAdder(Core& core) : core_(core) {}

// The result is false in every case, so that a caller can report and leave in one statement.
bool AudioCdAdder::refuse(const QString& title, const QString& text) {
  core_.status(QString());
  core_.prompter().tell(title, text, MsgIcon::Exclamation);
  return false;
}

void AudioCdAdder::KillTempFiles() {
  QFile::remove(core_.file(kTempToc));
  QFile::remove(core_.file(QStringLiteral("tempfil.tmp")));
}

bool AudioCdAdder::AddTracksToCatalog(QString& cdTitle, const QList<AudioTrackRow>& rows, const AudioCdTarget& target,
                                      const QString& device) {
  // Results of an earlier call are dropped first, so the count reads 0 after a refusal.
  written_ = 0;
  targetId_.clear();
  ActiveWindow* doc = core_.activeChild();
  const QString cfn = doc && !doc->isSearchWindow() ? doc->workingFile() : QString();
  if (cfn.isEmpty()) return refuse(QStringLiteral("Error."), QStringLiteral("Please open the ZUV-document to add to first."));
  // The entry editor's pending edits go in before the tracks.
  if (!doc->flushPendingEdits()) return false;

  if (!target.newFolder) {
    targetId_ = doc->selectedFolderId();
    if (targetId_.isEmpty())
      return refuse(QStringLiteral("Error."), QStringLiteral("Please select the ZUV-folder to add the tracks to."));
  } else {
    cdTitle = cdTitle.trimmed();
    const QString name = cdTitle;
    if (name.isEmpty() || name.contains(u'\\'))
      return refuse(QStringLiteral("Error."), QStringLiteral("The foldername you entered is invalid."));
    core_.status(QStringLiteral("creating new folder..."));
    QString why;
    // No tree is walked here; the object only lends its folder-path cache and its merge. The cache
    // has to be loaded before TocPathExists() and TocPathId() are asked below.
    TreeAdder folders(core_, TreeAddOptions{});
    if (!FindNextFolderId(core_, cfn, &why) || !folders.LoadTocCache(cfn, &why))
      return refuse(QStringLiteral("Error."),
                    QStringLiteral("The ZUV-document cannot be read (%1). Nothing was added.").arg(why));

    // A folder path ends in the level separator, which is why a name holding one was refused
    // above. "Live" below the selected "Music\" becomes "Music\Live\".
    QString path = ReplaceControlChars(name) + u'\\';
    if (target.subData) {
      const QString selected = doc->selectedFolderId();
      QString base;
      FolderSection section;
      if (!selected.isEmpty() && ReadFolderSection(cfn, section))
        for (const TocEntry& t : std::as_const(section.folders))
          if (t.id == selected) {
            base = t.path;
            break;
          }
      // The base is empty when no folder is selected, when the folder section cannot be read, or
      // when the selected ID is not found in it.
      if (base.isEmpty())
        return refuse(QStringLiteral("Error."),
                      QStringLiteral("Please select the ZUV-folder to add to, or choose \"Add as root-folder\"."));
      if (!base.endsWith(u'\\')) base += u'\\';
      path = base + path;
    }

    if (folders.TocPathExists(path)) {
      // The CD's folder is there already: its tracks join it.
      targetId_ = folders.TocPathId(path);
      core_.markActiveChanged();
    } else {
      const QString id = NewFolderId(core_);
      if (id.isEmpty()) {
        // NewFolderId has warned: no ID is left for the folder.
        core_.status(QString());
        return false;
      }
      TocEntry record;
      record.path = path;
      record.icon = kAudioCdImage;
      record.id = id;
      const QByteArray bytes = record.toBytes();
      QFile::remove(core_.file(kTempToc));
      QFile toc(core_.file(kTempToc));
      // The byte count and the flush are both checked so that a full disk shows up here, before
      // the merge touches the working file.
      if (!toc.open(QIODevice::WriteOnly | QIODevice::Truncate) || toc.write(bytes) != bytes.size() || !toc.flush()) {
        // Fetched before close(), which can clear the error text.
        const QString err = toc.errorString();
        toc.close();
        return refuse(QStringLiteral("Error."),
                      QStringLiteral("The scratch file %1 cannot be written (%2). Nothing was added.")
                          .arg(toc.fileName(), err));
      }
      toc.close();
      // A folder that did not reach the catalog must not get entries.
      if (!folders.MergeTocRecords(cfn)) {
        core_.status(QString());
        return false;
      }
      targetId_ = id;
    }
  }

  core_.DuplicateMode.clear();
  // Trailing slashes are cut because one is added before each track name: "/dev/sr0/" leads to
  // "/dev/sr0/Track01.cda".
  QString drive = device;
  while (drive.size() > 1 && drive.endsWith(u'/')) drive.chop(1);
  const QString contentType = core_.options.DEFAULTAUDIOTYPE;
  for (int i = 0; i < rows.size(); ++i) {
    const AudioTrackRow& row = rows.at(i);
    // An unticked row still uses up its position. With the second of three rows unticked, the
    // entries are Track01.cda and Track03.cda with track numbers 1 and 3.
    if (!row.checked) continue;
    EntryValues v;
    v.folderId = targetId_;
    v.fullPath = drive + u'/' + AudioTrackFileName(i + 1);
    v.size = QStringLiteral("0");
    v.readOnly = true;
    v.contentType = contentType;
    v.title = row.title;
    v.artist = row.artist;
    v.album = cdTitle;
    v.track = QString::number(i + 1);
    v.bitrate = QStringLiteral("0");
    v.frequency = QStringLiteral("0");
    QString flag = QStringLiteral("no");
    const AddResult r = AddEntry(core_, cfn, std::move(v), flag);
    // A result that is neither Written nor Failed is not counted, and the loop goes on with the
    // next row.
    if (r == AddResult::Written) ++written_;
    // AddEntry has said why; the rest would fail the same way.
    if (r == AddResult::Failed) break;
  }
  // Runs after a failed entry too, since the folder and earlier entries may already be in the
  // document. The caller then still gets true and can compare entriesWritten() with the ticked
  // rows.
  if (refresh) refresh();
  return true;
}

}  // namespace zuv
