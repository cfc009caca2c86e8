// Replays the news and build lists kept in tests/data/fuzz/ (damaged, cut,
// binary, odd line ends, and whatever the fuzzers once found) through the
// same checks as the fuzz targets, in the normal build.
#include "newsharness.h"

#include "fuzzreplay.h"

#include <gtest/gtest.h>

using zuvtest::ReplayFolder;

TEST(NewsListReplay, NewsListInputs) { ReplayFolder("newslist", &zuvfuzz::RunNewsListInput); }

TEST(NewsListReplay, BuildListInputs) { ReplayFolder("buildlist", &zuvfuzz::RunBuildListInput); }
