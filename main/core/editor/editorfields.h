#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>

namespace zuv {

class Core;
struct Options;

// The entry editor's fields are numbered as the fields of an entry line:
// 1 name, 2 size, 3 path, 4 medium ID, 5 read-only, 6 medium description,
// 7 file date, 8 content type, 9 title, 10 artist, 11 album, 12 genre,
// 13 producer, 14 styles, 15 track, 16 year, 17 comment, 18 description,
// 19 length, 20 bitrate, 21 frequency, 22 mode.
enum EditorField {
  FieldName = 1, FieldSize, FieldPath, FieldMediumId, FieldReadOnly, FieldMediumDescription, FieldDate,
  FieldContentType, FieldTitle, FieldArtist, FieldAlbum, FieldGenre, FieldProducer, FieldStyles, FieldTrack,
  FieldYear, FieldComment, FieldDescription, FieldLength, FieldBitrate, FieldFrequency, FieldMode
};
inline constexpr int kEditorFieldCount = 22;

// Which content types a field belongs to: audio fields are used only for
// entries of an audio type, "other" fields only for the rest.
enum class FieldKind { Always, Audio, Other };
FieldKind KindOfField(int field);
// The fields the user can type into or choose for.
bool IsEditableField(int field);

// An audio type is one whose first six characters are exactly "Audio:".
bool IsAudioContentType(QStringView contentType);

// --- vocabularies --------------------------------------------------------

// The medium description presets, in the order the box lists them.
const QStringList& MediumPresets();
// The genre box's items in the order they are added: the ID3v1 genre names
// by number (those without a name left out), then "<unknown>".
const QStringList& EditorGenreItems();
// The same items as the box shows them: sorted without regard to case.
QStringList SortedGenreItems();
// The icon of a content type in the content-type box; "unknown" is 18.
int EditorContentTypeIcon(const QString& name, const Options& options);

// The style list: the lines of styles.lst in the program folder, which is
// created with the default styles when it is missing. A file that cannot be
// read gives what could be read (nothing at worst).
QStringList LoadStyleList(const Core& core);

// --- how a stored value is shown -------------------------------------------

// The fields of an entry line as the editor cuts them: the part after the
// folder ID is split at the separator into pieces 0..22; a line with fewer
// fields leaves the last ones empty and text after a 23rd separator is
// ignored. Texts are decoded (UTF-8, or Windows-1252 for older lines).
std::array<QString, kEditorFieldCount + 1> EditorFieldsOf(QByteArrayView line);

// Size: digits in groups of three from the right, one blank between groups,
// no leading zeros; 0 shows nothing; what is no number shows as stored.
QString EditorSizeText(const QString& stored);
// "Read-only: Yes" when the value (blanks in front ignored) reads as 1,
// "Read-only: No" otherwise, "Read-only: n/a" for an empty value.
QString ReadOnlyText(const QString& stored);
// Track: the number the value reads as, in full; "00" for an empty value.
QString EditorTrackText(const QString& stored);
// Length and mode as stored ("0" shows "n/a" for the length); bitrate and
// frequency with their units " kbps" and " hz" ("0" shows "n/a").
QString LengthText(const QString& stored);
QString BitrateText(const QString& stored);
QString FrequencyText(const QString& stored);
// The file date through the date rule; an empty date shows today's date.
QString EditorDateText(const QString& stored);

// The text each field shows for an entry, index = field number (index 0 is
// unused). Content type and genre show their stored value; an empty content
// type shows "unknown" and an empty genre "<unknown>".
std::array<QString, kEditorFieldCount + 1> EditorDisplayTexts(QByteArrayView line);

// --- input rules ---------------------------------------------------------

// The year field when it loses the focus: 1 digit 0..3 -> 200d, 4..9 -> 199d;
// 2 digits 00..29 -> 20dd, 30..99 -> 19dd; 4 characters 1001..2999 stay;
// anything else (fractions, negatives, 3 or 5+ characters, empty) -> 2000.
QString ApplyYearRule(const QString& text);
// The track spin: one down (never below 0) or one up (never above 9999);
// the text unchanged when the step is not possible.
QString TrackNumberDown(const QString& text);
QString TrackNumberUp(const QString& text);

// The value a control's text stands for in the entry line: texts trimmed of
// blanks, the track formatted for the renumbering level, the year as the
// number it reads as. Control characters become "_".
QString StoredValueOf(int field, const QString& controlText, int renumberingLevel);

// --- style picker --------------------------------------------------------

// A style row is ticked when ", " + styles contains ", " + the row's text.
bool StyleIsTicked(const QString& stylesText, const QString& style);
// The styles text made of the ticked rows, in list order, joined by ", ".
QString JoinStyles(const QStringList& tickedStyles);

// --- texts of the navigation bar ---------------------------------------------

// "Entry 3 of 10", with " (changed)" for an entry that has buffered edits.
QString EntryPositionText(qint64 position, qint64 count, bool changed = false);
// "(no changes made yet)", "(1 entry was changed)", "(n entries were changed)".
QString ChangedCountText(qint64 changedEntries);
// The jump list's number of an entry: its last four digits, zero-padded.
QString JumpListNumber(qint64 n);

}  // namespace zuv
