// The parameter index joined from the solvers' own tables: it holds every row as the table of
// all parameters declared it before the rows moved beside their solvers (the fixture lists
// them, offsets aside), each id once; and each solver's table names exactly the fields of its
// own block.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "api/param_index.h"
#include "core/param_blocks.h"
#include "core/param_general_rows.h"
#include "iis/iis_params.h"

namespace {

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string rule_text(const ValueRule &r) {
  return std::to_string(static_cast<int>(r.kind)) + " " + number(r.lo) + " " + number(r.hi) + " " +
         std::to_string(r.lo_open) + std::to_string(r.hi_open);
}

// Everything a row declares but the byte offset of its field, which the block's layout decides.
std::string row_line(const ParamEntry &p) {
  std::string line = std::to_string(p.id) + "\t" + std::to_string(static_cast<int>(p.kind));
  line +=
      std::string("\t") + (p.name ? p.name : "-") + "\t" + (p.description ? p.description : "-");
  line += "\t" + std::to_string(static_cast<int>(p.slot.holder)) + " " +
          std::to_string(static_cast<int>(p.slot.field)) + " " +
          std::to_string(p.slot.holds_double);
  line += "\t" + rule_text(p.rule) + "\t" + std::to_string(p.range.present) + " " +
          number(p.range.lo) + " " + number(p.range.hi);
  line += "\t" + std::to_string(static_cast<int>(p.store)) + " " +
          std::to_string(static_cast<int>(p.hook)) + " " +
          std::to_string(static_cast<int>(p.read)) + " " +
          std::to_string(static_cast<int>(p.env_read));
  line += "\t" + rule_text(p.env_rule) + "\t" + std::to_string(static_cast<int>(p.level)) + " " +
          std::to_string(p.in_file);
  return line;
}

std::vector<std::string> fixture_lines() {
  std::ifstream in(std::string(ZK_TEST_FIXTURE_DIR) + "/param_rows.tsv");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ParamIndex, HoldsEveryRowAsBeforeInPublicOrderThenTheOthersById) {
  std::vector<std::string> rows;
  for (int i = 0; i < kParamTableCount; ++i)
    rows.push_back(row_line(*param_find(ParamTable[i].id)));
  for (int id = 0; id <= 5000; ++id) {
    const ParamEntry *p = param_find(id);
    if (p && !p->in_file) rows.push_back(row_line(*p));
  }
  const std::vector<std::string> expected = fixture_lines();
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << "row " << i;
}

TEST(ParamIndex, HoldsEachIdOnceAndFindsItsRow) {
  std::set<int> ids;
  for (const ParamEntry &p : kParamIndex.rows) {
    EXPECT_TRUE(ids.insert(p.id).second) << p.id;
    EXPECT_EQ(param_find(p.id), &p) << p.id;
  }
  EXPECT_EQ(ids.size(), fixture_lines().size());
}

// Aggregate initialisation from N values that convert to anything tells how many fields a
// block has, so that a table can be held against the block without a list of its fields.
struct AnyField {
  template <typename T>
  constexpr operator T() const {
    return T{};
  }
};

template <typename Block, typename... Fields>
constexpr size_t field_count() {
  if constexpr (requires { Block{Fields{}..., AnyField{}}; })
    return field_count<Block, Fields..., AnyField>();
  else
    return sizeof...(Fields);
}

struct SolverTable {
  const char *name;
  ParamHolder holder;
  size_t block_size;
  size_t field_count;
  std::vector<std::span<const ParamEntry>> tables;
  size_t fields_without_id;  // working markers and internal settings
};

// Each of a solver's rows points into its own block, at a field that no other field overlaps,
// and the distinct fields its rows name, with the block's fields that no id reaches, are all
// the fields of the block.
TEST(ParamIndex, EachSolverTableNamesExactlyTheFieldsOfItsBlock) {
  const SolverTable solvers[] = {
      {"iis",
       ParamHolder::kIis,
       sizeof(IisParamBlock),
       field_count<IisParamBlock>(),
       {param_rows::kIisParamRows, param_rows::kIisUnlistedParamRows},
       0},
  };
  for (const SolverTable &s : solvers) {
    std::set<size_t> fields;
    std::vector<int> owner(s.block_size, -1);
    for (std::span<const ParamEntry> table : s.tables) {
      for (const ParamEntry &p : table) {
        ASSERT_EQ(p.slot.holder, s.holder) << s.name << " " << p.id;
        const size_t width = p.slot.holds_double ? sizeof(double) : sizeof(int32_t);
        ASSERT_LE(p.slot.offset + width, s.block_size) << s.name << " " << p.id;
        EXPECT_EQ(p.slot.offset % width, 0u) << s.name << " " << p.id;
        fields.insert(p.slot.offset);
        for (size_t b = p.slot.offset; b < p.slot.offset + width; ++b) {
          EXPECT_TRUE(owner[b] < 0 || owner[b] == static_cast<int>(p.slot.offset))
              << s.name << " " << p.id << " overlaps another field";
          owner[b] = static_cast<int>(p.slot.offset);
        }
      }
    }
    EXPECT_EQ(fields.size() + s.fields_without_id, s.field_count) << s.name;
    EXPECT_EQ(param_block_size(kParamIndex, s.holder), s.block_size) << s.name;
  }
}

// The rows of a solver's table reach the index as they stand, so a new row there is all a new
// parameter needs.
TEST(ParamIndex, TakesTheSolverRowsAsTheyStand) {
  for (std::span<const ParamEntry> table :
       {std::span<const ParamEntry>(param_rows::kIisParamRows),
        std::span<const ParamEntry>(param_rows::kIisUnlistedParamRows)}) {
    for (const ParamEntry &p : table) {
      const ParamEntry *found = param_find(p.id);
      ASSERT_NE(found, nullptr) << p.id;
      EXPECT_EQ(row_line(*found), row_line(p)) << p.id;
      EXPECT_EQ(found->slot.offset, p.slot.offset) << p.id;
    }
  }
}

}  // namespace
