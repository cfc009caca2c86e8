#pragma once
#include "adding/addingrun.h"
#include "scanning/id3v1.h"
#include "scanning/mpegheader.h"
#include "scanning/namescheme.h"
#include "program/prompter.h"

#include <QString>

namespace zuv {

class Core;

// What the tag reader, the name-scheme parser and the MPEG header reader
// found for the file being scanned. ScanFile starts every file from these
// values.
struct ScanFields {
  QString title, artist, album, producer, comment;
  QString genreNumber;  // "" without a tag
  int track = 0;
  int year = 0;
  bool tagPresent = false;
  SchemeFields scheme;
  QString length;
  QString bitrate = QStringLiteral("0");
  QString frequency = QStringLiteral("0");
  QString mode;
  bool soundFile = false;
};

// The scan error question for a failed system call: its message and hint,
// and whether it is one of the errors the program can name (those offer
// Abort, Retry and Ignore; any other offers Retry and Cancel).
struct FileErrorDescription {
  QString message;
  QString hint;
  bool known = false;
};
// path is the file whose access failed: a missing file and a missing
// directory are told apart by it.
FileErrorDescription DescribeFileError(int errnum, const QString& path = QString());
FileErrorDescription DescribeFileError(int errnum, const QByteArray& nativePath);
// The question's whole text, lines separated by a carriage return; the file's
// path follows the message when it is known.
QString FileErrorText(const FileErrorDescription& d, const QString& path = QString());
inline const QString kFileErrorTitle = QStringLiteral("ZUV - Error!!!");

// Asks how to go on after a failed file operation. Clears AbortAdding; on
// Abort (or Cancel) also sets ProgressValue to 0.
FileErrorAnswer AskFileError(Core& core, int errnum, const QString& path);
FileErrorAnswer AskFileError(Core& core, const FileErrorDescription& d, const QString& path);

enum class ScanResult {
  Added,     // an entry was appended
  NotAdded,  // no entry: an empty file skipped, a duplicate kept, a failure skipped
  Aborted,   // the user chose to stop the run; AbortAdding is set
};

// Turns one file into one entry of the folder folderId in the active child
// window's working file: attributes, size, date, the medium's label, the
// content type, and for sound files the ID3v1 tag, the name scheme's fields
// and the MPEG audio data. readTags allows tags and name schemes to be read;
// checkDuplicates sends the new entry through the duplicate check. Failures
// are asked about (retry, skip the file, stop the run); within a run, once
// per cause (AddingRun). The file is read by its bytes (file.native) and
// recorded by its text. Without a run, or with a run without a sink, the
// entry goes straight into the working file.
ScanResult ScanFile(Core& core, const ScanPath& file, const QString& folderId, bool readTags, bool checkDuplicates,
                    AddingRun* run = nullptr);
inline ScanResult ScanFile(Core& core, const QString& path, const QString& folderId, bool readTags,
                           bool checkDuplicates) {
  return ScanFile(core, ScanPath::fromText(path), folderId, readTags, checkDuplicates);
}

// The steps of ScanFile that decide the fields, without reading anything:
// given what the readers found, fills the scheme fill-in. Exposed for tests
// and the file preview.
void FillFromScheme(ScanFields& fields);

}  // namespace zuv
