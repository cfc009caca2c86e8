// Replays the inputs kept in tests/data/fuzz/: inputs that once crashed or
// broke a promise under the fuzzers, and hand-made damaged files (wrong
// headers, cut folder sections, lines without separators, missing final line
// ends, CR-only and LF-only files, damaged extension declarations). Each runs
// through the same code as the fuzz targets, in the normal build.
#include "harness.h"

#include "fuzzreplay.h"

#include <gtest/gtest.h>

using zuvtest::ReplayFolder;

TEST(FuzzRegressions, CatalogInputs) { ReplayFolder("catalog", &zuvfuzz::RunCatalogInput); }

TEST(FuzzRegressions, SettingsInputs) { ReplayFolder("settings", &zuvfuzz::RunSettingsInput); }

TEST(FuzzRegressions, DeclarationInputs) { ReplayFolder("declarations", &zuvfuzz::RunDeclarationInput); }
TEST(FuzzRegressions, SearchInputs) { ReplayFolder("search", &zuvfuzz::RunSearchInput); }

// Random searches over random lines made of the bytes that matter (letters
// in both cases, separators, line ends, quotes, blanks, digits and the bytes
// of characters that fold onto ASCII letters or are not UTF-8).
TEST(FuzzRegressions, SearchScanAgreesOnRandomInputs) {
  static const char kAlphabet[] = "aAkKsSbB \"\x01\r\n0123456789.-\xe2\x84\xaa\xc5\xbf\xc3\xa4\xe9";
  quint64 state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return unsigned(state >> 33);
  };
  for (int round = 0; round < 500; ++round) {
    QByteArray input;
    for (int i = 0; i < 4; ++i) input += char(next() % 256);
    const int wordLength = int(next() % 6);
    for (int i = 0; i < wordLength; ++i) input += kAlphabet[next() % (sizeof kAlphabet - 1)];
    input += '\n';
    const int lines = int(next() % 6);
    for (int l = 0; l < lines; ++l) {
      input += QByteArray::number(10000000 + int(next() % 3)).right(8) + '\x01';
      const int length = int(next() % 60);
      for (int i = 0; i < length; ++i) input += kAlphabet[next() % (sizeof kAlphabet - 1)];
      input += "\r\n";
    }
    const QString broken = zuvfuzz::RunSearchInput(input);
    ASSERT_TRUE(broken.isEmpty()) << broken.toStdString() << " on " << input.toHex().toStdString();
  }
}
