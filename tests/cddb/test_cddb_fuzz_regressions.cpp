// Replays the CDDB inputs kept in tests/data/fuzz/cddb/ (the fuzz seeds and
// every input that once broke a promise) through the fuzz target's code.
#include "harness_cddb.h"

#include "fuzzreplay.h"

#include <gtest/gtest.h>

TEST(CddbFuzzRegressions, ServerRepliesAndTablesOfContents) {
  zuvtest::ReplayFolder("cddb", &zuvfuzz::RunCddbInput);
}
