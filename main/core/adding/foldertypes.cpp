/*
 * Maps list positions to folder image numbers and back through one fixed table, whose order sets
 * the positions.
 */
#include "adding/foldertypes.h"

namespace zuv {

const FolderType FolderTypes[kFolderTypeCount] = {
    {"Folder", 10},         {"Network/Remote Folder", 16}, {"3.5 Disc", 1},       {"5 1/4 Disc", 3},
    {"CD(-ROM)/DVD", 4},    {"Audio/MP CD", 8},            {"3.5 Disc-Drive", 17}, {"5 1/4 Disc-Drive", 7},
    {"HD-Drive", 12},       {"Network Device", 13},        {"FTP/Website", 18},    {"Computer", 14},
    {"Trashcan", 6},        {"Desktop", 11},               {"World", 5},           {"ZUV-Logo", 19},
};

int FolderTypeImage(int position) {
  if (position < 1 || position > kFolderTypeCount) return -1;
  return FolderTypes[position - 1].image;
}

// Undoes FolderTypeImage: position 3 has image 1, and image 1 is found at index 2, giving 3 again.
int FolderTypePosition(int image) {
  for (int i = 0; i < kFolderTypeCount; ++i)
    if (FolderTypes[i].image == image) return i + 1;
  return 0;
}

}  // namespace zuv
