#pragma once
#include <QIcon>

namespace zuv {

// The pictures of the folder tree and the entry lists, drawn by the program
// itself. Folder images are numbered as the folder kinds' image numbers
// (1..19; "Folder" is 10); content images as the content-type icon numbers
// (1..22; 18 is an unknown type). Other numbers give a plain picture.
QIcon FolderTypeIcon(int imageNumber);
QIcon ContentIcon(int iconNumber);

}  // namespace zuv
