#pragma once
// The mp3 readers on a file the caller has opened already, so that a scan
// opens each mp3 file once for its header and its tag.
#include "scanning/id3v1.h"
#include "scanning/mpegheader.h"

#include "scanning/posixfile.h"

namespace zuv::detail {

// size is the file's size as f.size() gave it. False on a read failure
// (the reason in f.error()).
bool ReadMp3Start(PosixFile& f, qint64 size, Mp3Info& info);
bool ReadId3v1Tail(PosixFile& f, qint64 size, Id3v1Tag& tag);

}  // namespace zuv::detail
