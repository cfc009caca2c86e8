#pragma once
#include <QString>

namespace zuv {

// What the file dialog's information panel shows for the current selection.
struct FilePreview {
  QString line1;        // the file or folder and its size, or the count
  QString line2;        // the content type, "Type: Folder", ...
  QString line3;        // the file's information text, or the selection's folder
  int picture = -1;     // picture number of the panel's image list, -1 none
  bool textLayout = false;  // line3 holds the first lines of a text file
};

// Picture numbers of the panel outside the content-type icons.
inline constexpr int kPreviewPictureMultiple = 19;
inline constexpr int kPreviewPictureFolder = 21;
inline constexpr int kPreviewPictureNoInfo = 22;

// FileInfo: the panel for a dialog folder and the text of the dialog's name
// box. An empty name box describes the folder itself; a name box holding
// names in double quotes is a multiple selection in that folder; otherwise
// the name (absolute, or relative to the folder) is one file or folder.
// Sizes are 64-bit. Never fails: anything unreadable gives the
// "<no information available>" panel.
FilePreview ComputeFilePreview(const QString& folder, const QString& nameText);

// The panel while the preview is switched off.
FilePreview DisabledPreview();

// The short text that the file dialog's preview shows for a file: the tag
// summary of an mp3 file, the first five lines of a text file, else empty.
// Lines are separated by a carriage return. fileKind is the kind that
// ContentTypeOf gave for the file's extension.
QString FileInfoText(const QString& path, const QString& fileKind);
// The same, classifying the path's extension itself.
QString FileInfoText(const QString& path);

}  // namespace zuv
