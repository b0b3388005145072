#include "platform/system/resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/machine.h"

namespace orvane::system {
namespace {

// A name table entry in the module format: length, type, id, type name, resource name.
void putEntry(std::vector<uint8_t>& t, uint16_t type, uint16_t id, const std::string& typeName,
              const std::string& name) {
  const size_t length = 6 + typeName.size() + 1 + name.size() + 1;
  for (uint16_t w : {static_cast<uint16_t>(length), type, id}) {
    t.push_back(static_cast<uint8_t>(w));
    t.push_back(static_cast<uint8_t>(w >> 8));
  }
  t.insert(t.end(), typeName.begin(), typeName.end());
  t.push_back(0);
  t.insert(t.end(), name.begin(), name.end());
  t.push_back(0);
}

constexpr uint16_t kConfig = 0x7006;
const uint8_t kOne[] = {1}, kTwo[] = {2, 2}, kThree[] = {3, 3, 3}, kLogo[] = {5, 5, 5, 5, 5};

// A small module: configuration resources 1-3 of type 7006h, named through the table as the
// display module names them, and a bitmap 5 called "LOGO".
class FindResourceTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> normalTable() {
    std::vector<uint8_t> t;
    putEntry(t, kConfig, 1, "OEMBIN", "");
    putEntry(t, kConfig, 2, "OEMBIN", "");
    putEntry(t, kConfig, 3, "OEMBIN", "FONTS");
    putEntry(t, 2, 5, "", "LOGO");
    t.push_back(0);
    t.push_back(0);
    return t;
  }

  const Module& load(const std::vector<uint8_t>* nameTable) {
    resources_ = {{kConfig, 1, kOne, sizeof kOne},
                  {kConfig, 2, kTwo, sizeof kTwo},
                  {kConfig, 3, kThree, sizeof kThree},
                  {2, 5, kLogo, sizeof kLogo}};
    if (nameTable)
      resources_.push_back({api::kResourceNameTable, 1, nameTable->data(),
                            static_cast<uint32_t>(nameTable->size())});
    desc_ = {api::kModuleAbiVersion, "TESTMOD", "",      nullptr, 0,      resources_.data(),
             resources_.size(),      0,         nullptr, 0,       nullptr};
    return machine_.modules().add(desc_, nullptr);
  }

  // The first byte of what was found (the resources are told apart by their content), or 0.
  uint8_t found(const Module& m, const ResourceName& type, const ResourceName& name) {
    const auto r = findResource(machine_.modules(), m, type, name);
    return r && !r->empty() ? (*r)[0] : 0;
  }

  Machine machine_;
  std::vector<api::ResourceDesc> resources_;
  api::ModuleDescription desc_{};
};

TEST_F(FindResourceTest, ResolvesTypesAndNamesThroughTheNameTable) {
  const std::vector<uint8_t> table = normalTable();
  const Module& m = load(&table);
  struct Case {
    ResourceName type, name;
    uint8_t want;  // 0: not found
  };
  const Case kCases[] = {
      {kConfig, 1, 1},          // numbers need no table
      {"OEMBIN", 1, 1},         // the type by its name
      {"OEMBIN", 2, 2},         //
      {"oembin", 3, 3},         // names ignore case
      {"OEMBIN", "FONTS", 3},   // both by name
      {kConfig, "Fonts", 3},    //
      {"#28678", "#3", 3},      // numbers written as "#n"
      {"OEMBIN", "#2", 2},      //
      {2, "LOGO", 5},           // a name of another type
      {"OEMBIN", 4, 0},         // no such resource
      {"OEMBIN", "NOPE", 0},    // no such name
      {"NOPE", 1, 0},           // no such type name
      {"", 1, 0},               // empty names match nothing, not the unnamed entries
      {"OEMBIN", "", 0},        //
      {kConfig, "LOGO", 0},     // a name belongs to its type
      {2, "FONTS", 0},          //
      {"FONTS", 3, 0},          // a resource name is not a type name
      {"OEMBIN", "OEMBIN", 0},  // nor the other way round
      {"#", 1, 0},              // "#" without digits is a name
      {"#70000", "#1", 0},      // too large for a number: a name, and not in the table
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE((c.type.isNumber() ? std::to_string(c.type.number()) : c.type.text()) + " / " +
                 (c.name.isNumber() ? std::to_string(c.name.number()) : c.name.text()));
    EXPECT_EQ(found(m, c.type, c.name), c.want);
  }
}

TEST_F(FindResourceTest, WithoutANameTableOnlyNumbersWork) {
  const Module& m = load(nullptr);
  EXPECT_EQ(found(m, kConfig, 2), 2);
  EXPECT_EQ(found(m, "#28678", "#3"), 3);
  EXPECT_EQ(found(m, "OEMBIN", 1), 0);
  EXPECT_EQ(found(m, kConfig, "FONTS"), 0);
}

TEST_F(FindResourceTest, AMalformedEntryHidesTheNamesFromItOn) {
  // The table is cut inside the entry naming "FONTS": the entries before it still count.
  std::vector<uint8_t> table = normalTable();
  std::vector<uint8_t> head;
  putEntry(head, kConfig, 1, "OEMBIN", "");
  putEntry(head, kConfig, 2, "OEMBIN", "");
  table.resize(head.size() + 10);
  const Module& m = load(&table);
  EXPECT_EQ(found(m, "OEMBIN", 2), 2);
  EXPECT_EQ(found(m, "OEMBIN", "FONTS"), 0);
  EXPECT_EQ(found(m, 2, "LOGO"), 0);
}

TEST(ResourceNameTest, NumbersAndNames) {
  struct Case {
    const char* text;
    bool number;
    uint16_t value;
  };
  const Case kCases[] = {
      {"#0", true, 0},      {"#12", true, 12}, {"#65535", true, 65535},
      {"#65536", false, 0}, {"#1a", false, 0}, {"12", false, 0},
      {"#", false, 0},      {"#-1", false, 0}, {"OEMBIN", false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const ResourceName n(c.text);
    EXPECT_EQ(n.isNumber(), c.number);
    if (c.number) {
      EXPECT_EQ(n.number(), c.value);
    } else {
      EXPECT_EQ(n.text(), c.text);
    }
  }
  const ResourceName fromNumber(uint16_t{7});
  EXPECT_TRUE(fromNumber.isNumber());
  EXPECT_EQ(fromNumber.number(), 7);
}

// Raw entry bytes for the malformed cases.
std::vector<uint8_t> bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> v;
  for (int b : list) v.push_back(static_cast<uint8_t>(b));
  return v;
}

TEST(NameTableTest, ParsesEntriesUntilTheEndOrTheFirstBadOne) {
  struct Case {
    const char* what;
    std::vector<uint8_t> table;
    std::vector<std::string> names;  // type name '/' resource name of each entry parsed
  };
  const Case kCases[] = {
      {"two entries and the zero word",
       bytes({10, 0, 6, 0x70, 1, 0, 'A', 0,   'B', 0,  //
              9,  0, 2, 0,    5, 0, 0,   'L', 0,   0, 0}),
       {"A/B", "/L"}},
      {"the end of the bytes ends the table too",
       bytes({10, 0, 6, 0x70, 1, 0, 'A', 0, 'B', 0}),
       {"A/B"}},
      {"a zero word stops before later bytes",
       bytes({10, 0, 6, 0x70, 1, 0, 'A', 0, 'B', 0, 0, 0, 10, 0, 6, 0x70, 2, 0, 'C', 0, 'D', 0}),
       {"A/B"}},
      {"bytes after the names inside the length are skipped",
       bytes({12, 0, 6, 0x70, 1, 0, 'A', 0, 'B', 0, 0xEE, 0xEE,  //
              10, 0, 6, 0x70, 2, 0, 'C', 0, 'D', 0}),
       {"A/B", "C/D"}},
      {"a length past the end",
       bytes({10, 0, 6, 0x70, 1, 0, 'A', 0, 'B', 0,  //
              40, 0, 6, 0x70, 2, 0, 'C', 0, 'D', 0}),
       {"A/B"}},
      {"a length too short for the fields",
       bytes({10, 0, 6, 0x70, 1, 0, 'A', 0, 'B', 0,  //
              7,  0, 6, 0x70, 2, 0, 0,   0, 0,   0}),
       {"A/B"}},
      {"a name without its terminating zero",
       bytes({10, 0, 6, 0x70, 1, 0, 'A', 0, 'B', 0,  //
              10, 0, 6, 0x70, 2, 0, 'C', 0, 'D', 'E', 0, 0}),
       {"A/B"}},
      {"an odd byte at the end", bytes({10, 0, 6, 0x70, 1, 0, 'A', 0, 'B', 0, 0}), {"A/B"}},
      {"empty", {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> got;
    for (const NameTableEntry& e : parseNameTable(c.table))
      got.push_back(e.typeName + "/" + e.name);
    EXPECT_EQ(got, c.names);
  }
  const auto entries = parseNameTable(kCases[0].table);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].type, 0x7006);
  EXPECT_EQ(entries[0].id, 1);
  EXPECT_EQ(entries[1].type, 2);
  EXPECT_EQ(entries[1].id, 5);
}

}  // namespace
}  // namespace orvane::system
