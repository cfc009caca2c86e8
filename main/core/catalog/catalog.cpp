/*
 * Defines the caption table, indexed by field position: with fewer than kEntryFieldCount strings
 * the last pointers would be null.
 */
#include "catalog/catalog.h"

namespace zuv {

const char* const kEntryFieldCaptions[kEntryFieldCount] = {
    "Filename", "Size",   "Path",  "Drive-ID", "Read-Only", "Drive Description", "File-Date", "Content-Type",
    "Title",    "Artist", "Album", "Genre",    "Producer",  "Style",             "Track",     "Year",
    "Comment",  "Description", "Length", "Bitrate (kbps)", "Frequency (hz)", "Mode"};

}  // namespace zuv
