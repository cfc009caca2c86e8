#pragma once
#include <QString>

namespace zuv {

// One folder kind offered wherever a folder icon is chosen.
struct FolderType {
  const char* name;
  int image;  // the folder's icon in the folder image list
};

inline constexpr int kFolderTypeCount = 16;

// The folder kinds in the order of the icon lists; position n (1-based) is
// FolderTypes[n - 1]. A folder record stores the image number, not the position.
extern const FolderType FolderTypes[kFolderTypeCount];

// The image number of the kind at a 1-based position, or -1 outside 1..16.
int FolderTypeImage(int position);
// The 1-based position of the first kind with that image number, or 0.
int FolderTypePosition(int image);

}  // namespace zuv
