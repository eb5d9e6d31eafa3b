// The parameter index joined from the solvers' own tables: it holds every row as the table of
// all parameters declared it before the rows moved beside their solvers (the fixture lists
// them, offsets aside; the interval settings of the global optimizer now live in the nonlinear
// block, the convexity flag in the LP block, the simplex's and the barrier's settings in their
// own blocks), each id once; and the rows name exactly the fields of each block.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "api/param_index.h"
#include "barlink/barrier_params.h"
#include "core/param_blocks.h"
#include "core/param_general_rows.h"
#include "global/global_params.h"
#include "iis/iis_params.h"
#include "mip/context/mip_params.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_params.h"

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

struct BlockFields {
  const char *name;
  ParamHolder holder;
  size_t size;
  size_t field_count;
  size_t fields_without_id;  // working markers and internal settings
};

// The rows of the index that name a block point inside it, each at a field that no other field
// overlaps, and the distinct fields they name, with the block's fields that no id reaches, are
// all the fields of the block: a field without a row, or a row into padding, shows here.
TEST(ParamIndex, RowsNameExactlyTheFieldsOfEachBlock) {
  const BlockFields blocks[] = {
      {"lp", ParamHolder::kLp, sizeof(LpParamBlock), field_count<LpParamBlock>(), 1},
      {"simplex", ParamHolder::kSimplex, sizeof(SimplexParamBlock),
       field_count<SimplexParamBlock>(), 0},
      {"barrier", ParamHolder::kBarrier, sizeof(BarrierParamBlock),
       field_count<BarrierParamBlock>(), 0},
      {"nlp", ParamHolder::kNlp, sizeof(NlpParamBlock), field_count<NlpParamBlock>(), 9},
      {"mip", ParamHolder::kMip, sizeof(MipParamBlock), field_count<MipParamBlock>(), 0},
      {"gop", ParamHolder::kGop, sizeof(GopParamBlock), field_count<GopParamBlock>(), 4},
      {"iis", ParamHolder::kIis, sizeof(IisParamBlock), field_count<IisParamBlock>(), 0},
      {"env", ParamHolder::kEnvBlock, sizeof(EnvParamBlock), field_count<EnvParamBlock>(), 0},
  };
  for (const BlockFields &b : blocks) {
    std::set<size_t> fields;
    std::vector<int> owner(b.size, -1);
    for (const ParamEntry &p : kParamIndex.rows) {
      if (p.slot.holder != b.holder) continue;
      const size_t width = p.slot.holds_double ? sizeof(double) : sizeof(int32_t);
      ASSERT_LE(p.slot.offset + width, b.size) << b.name << " " << p.id;
      EXPECT_EQ(p.slot.offset % width, 0u) << b.name << " " << p.id;
      fields.insert(p.slot.offset);
      for (size_t at = p.slot.offset; at < p.slot.offset + width; ++at) {
        EXPECT_TRUE(owner[at] < 0 || owner[at] == static_cast<int>(p.slot.offset))
            << b.name << " " << p.id << " overlaps another field";
        owner[at] = static_cast<int>(p.slot.offset);
      }
    }
    EXPECT_EQ(fields.size() + b.fields_without_id, b.field_count) << b.name;
    EXPECT_EQ(param_block_size(kParamIndex, b.holder), b.size) << b.name;
  }
}

// Every table the index joins, with the holders its rows may name: a solver's table names its
// own block, or a block below its layer that a lower reader needs (the global optimizer's
// interval settings, which the instruction lists read, live in the nonlinear block; the
// convexity flag, which the model loaders write, lives in the LP block); the general tables
// name no block of a solver that has its own.
struct Table {
  const char *name;
  std::span<const ParamEntry> rows;
  std::set<ParamHolder> holders;
};

const std::set<ParamHolder> kGeneralHolders = {
    ParamHolder::kNone,      ParamHolder::kLp,      ParamHolder::kEnvBlock,   ParamHolder::kModel,
    ParamHolder::kTimeLimit, ParamHolder::kVersion, ParamHolder::kStochastic,
};

const Table kTables[] = {
    {"general", param_rows::kGeneralParamRows, kGeneralHolders},
    {"general unlisted", param_rows::kGeneralUnlistedParamRows, kGeneralHolders},
    {"simplex", param_rows::kSimplexParamRows, {ParamHolder::kSimplex}},
    {"simplex unlisted", param_rows::kSimplexUnlistedParamRows, {ParamHolder::kSimplex}},
    {"barrier", param_rows::kBarrierParamRows, {ParamHolder::kBarrier}},
    {"barrier unlisted", param_rows::kBarrierUnlistedParamRows, {ParamHolder::kBarrier}},
    {"mip", param_rows::kMipParamRows, {ParamHolder::kMip}},
    {"stochastic", param_rows::kStochasticParamRows, kGeneralHolders},
    {"nlp", param_rows::kNlpParamRows, {ParamHolder::kNlp, ParamHolder::kLp}},
    {"nlp unlisted", param_rows::kNlpUnlistedParamRows, {ParamHolder::kNlp}},
    {"gop", param_rows::kGopParamRows, {ParamHolder::kGop, ParamHolder::kNlp}},
    {"iis", param_rows::kIisParamRows, {ParamHolder::kIis}},
    {"iis unlisted", param_rows::kIisUnlistedParamRows, {ParamHolder::kIis}},
};

TEST(ParamIndex, TablesNameOnlyTheirOwnBlocks) {
  for (const Table &t : kTables)
    for (const ParamEntry &p : t.rows)
      EXPECT_TRUE(t.holders.count(p.slot.holder)) << t.name << " " << p.id;
}

// The index is these tables and nothing else, and takes their rows as they stand, so a new row
// in a solver's table is all a new parameter needs.
TEST(ParamIndex, IsTheTablesRowsAsTheyStand) {
  size_t rows = 0;
  for (const Table &t : kTables) {
    rows += t.rows.size();
    for (const ParamEntry &p : t.rows) {
      const ParamEntry *found = param_find(p.id);
      ASSERT_NE(found, nullptr) << t.name << " " << p.id;
      EXPECT_EQ(row_line(*found), row_line(p)) << t.name << " " << p.id;
      EXPECT_EQ(found->slot.offset, p.slot.offset) << t.name << " " << p.id;
    }
  }
  EXPECT_EQ(rows, kParamIndex.rows.size());
}

}  // namespace
