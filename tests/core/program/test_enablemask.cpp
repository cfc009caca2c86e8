#include "program/enablemask.h"

#include <gtest/gtest.h>

// Readable failures: QString as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using zuv::EvaluateEnableMask;
using zuv::MaskVerdict;
using zuv::SelectionState;

namespace {

SelectionState State(const char* letters) {
  return {QChar(letters[0]), QChar(letters[1]), QChar(letters[2]), QChar(letters[3])};
}

struct MaskCase {
  const char* tag;
  const char* state;
  bool quicklist;
  MaskVerdict expected;
};

const char* Name(MaskVerdict v) {
  switch (v) {
    case MaskVerdict::Enable: return "Enable";
    case MaskVerdict::Disable: return "Disable";
    case MaskVerdict::Unchanged: return "Unchanged";
  }
  return "?";
}

}  // namespace

TEST(EnableMask, MasksAgainstStateLetters) {
  const MaskCase cases[] = {
      // always enabled, whatever the state
      {"xxxx_document_new", "0000", false, MaskVerdict::Enable},
      {"xxxx_zuv_about", "def0", false, MaskVerdict::Enable},
      // a document is needed
      {"dxxx_document_save", "0000", false, MaskVerdict::Disable},
      {"dxxx_document_save", "d000", false, MaskVerdict::Enable},
      {"dxxx_folder_create", "d0f0", false, MaskVerdict::Enable},
      // document and folder: "d", "0", "f", "0" enables Edit Properties and Delete, not Edit
      {"dfxx_folder_properties", "d0f0", false, MaskVerdict::Enable},
      {"dfxx_folder_delete", "d0f0", false, MaskVerdict::Enable},
      {"dexx_entry_editstart", "d0f0", false, MaskVerdict::Disable},
      // document and entries: Edit on, folder items off
      {"dexx_entry_editstart", "de00", false, MaskVerdict::Enable},
      {"dfxx_folder_delete", "de00", false, MaskVerdict::Disable},
      {"dxxx_entry_add_wizard", "de00", false, MaskVerdict::Enable},
      // the letter's position in the mask does not matter
      {"xfxd_folder_delete", "d0f0", false, MaskVerdict::Enable},
      // the mask is compared in lower case, and so are the state letters
      {"DFXX_folder_delete", "d0f0", false, MaskVerdict::Enable},
      {"DEXX_entry_editstart", "DE00", false, MaskVerdict::Enable},
      {"XXXX_document_new", "0000", false, MaskVerdict::Enable},
      // the separator button "xxx_" never satisfies its mask
      {"xxx_", "def0", false, MaskVerdict::Disable},
      {"xxx_", "0000", false, MaskVerdict::Disable},
      // a tag shorter than four characters still needs its missing places
      {"d", "d000", false, MaskVerdict::Disable},
      // quicklist: a mask naming "f" is left alone, others are decided
      {"dfxx_folder_delete", "d000", true, MaskVerdict::Unchanged},
      {"dfxx_folder_delete", "d0f0", true, MaskVerdict::Unchanged},
      {"dexx_entry_editstart", "de00", true, MaskVerdict::Enable},
      {"xxxx_document_new", "0000", true, MaskVerdict::Enable},
      // a letter reported twice counts twice
      {"dfxx_folder_delete", "dd00", false, MaskVerdict::Enable},
  };
  for (const MaskCase& c : cases) {
    const MaskVerdict got = EvaluateEnableMask(QString::fromLatin1(c.tag), State(c.state), c.quicklist);
    EXPECT_EQ(got, c.expected) << c.tag << " with state " << c.state << (c.quicklist ? " (quicklist)" : "")
                               << ": got " << Name(got) << ", expected " << Name(c.expected);
  }
}

TEST(EnableMask, TagCommandDropsTheMaskAndLowerCases) {
  const struct {
    const char* tag;
    const char* command;
  } cases[] = {
      {"xxxx_document_new", "document_new"},
      {"dfxx_folder_delete", "folder_delete"},
      {"dxxx_Entry_Add_Wizard", "entry_add_wizard"},
      {"xxx_", ""},
      {"dxxx_", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zuv::TagCommand(QString::fromLatin1(c.tag)), QString::fromLatin1(c.command)) << c.tag;
  }
}
