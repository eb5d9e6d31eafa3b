// The opcode table: names and operand layouts by code, the special numbers, the operand kinds.
#include "model/opcodes.h"

#include <gtest/gtest.h>

#include <string>

#include "model/nlp_code.h"
#include "tests/support/nlp_fixture.h"

namespace {

// Each case is looked up by its code and the whole table record compared with it. In this sample
// the non-zero operand counts all belong to StackUse::kFixed rows, such as 3 for EP_IF. Rows like
// EP_USER (kCounted) or EP_SUMPROD (kSumProd) carry 0, so the count has to be read together with
// the stack use.
TEST(OpcodeTable, NamesAndLayoutsFollowTheCodes) {
  const struct {
    int code;
    const char *name;
    InlineWords words;
    StackUse use;
    int operands;
  } cases[] = {
      {EP_PLUS, "EP_PLUS", InlineWords::kNone, StackUse::kFixed, 2},
      {EP_NEGATE, "EP_NEGATE", InlineWords::kNone, StackUse::kFixed, 1},
      {EP_PI, "EP_PI", InlineWords::kNone, StackUse::kFixed, 0},
      {EP_IF, "EP_IF", InlineWords::kNone, StackUse::kFixed, 3},
      {EP_PHG, "EP_PHG", InlineWords::kNone, StackUse::kFixed, 4},
      {EP_USER, "EP_USER", InlineWords::kOne, StackUse::kCounted, 0},
      {EP_PUSH_NUM, "EP_PUSH_NUM", InlineWords::kOne, StackUse::kFixed, 0},
      {EP_PUSH_VAR, "EP_PUSH_VAR", InlineWords::kOne, StackUse::kFixed, 0},
      {EP_MULTINV, "EP_MULTINV", InlineWords::kOne, StackUse::kCounted, 0},
      {EP_USRCOD, "EP_USRCOD", InlineWords::kOne, StackUse::kNoEffect, 0},
      {EP_SUMPROD, "EP_SUMPROD", InlineWords::kTwo, StackUse::kSumProd, 0},
      {EP_SUMIF, "EP_SUMIF", InlineWords::kOne, StackUse::kTable, 0},
      {EP_VLOOKUP, "EP_VLOOKUP", InlineWords::kTwo, StackUse::kTable, 0},
      {EP_VPUSH_NUM, "EP_VPUSH_NUM", InlineWords::kCountedList, StackUse::kVectorPush, 0},
      {EP_VMULT, "EP_VMULT", InlineWords::kOne, StackUse::kCounted, 0},
      {EP_INT, "EP_INT", InlineWords::kNone, StackUse::kFixed, 1},
      {EP_VPUSH_STR, "EP_VPUSH_STR", InlineWords::kCountedList, StackUse::kVectorPush, 0},
      {EP_PUSH_SVAR, "EP_PUSH_SVAR", InlineWords::kOne, StackUse::kFixed, 0},
      {EP_NORMCDF, "EP_NORMCDF", InlineWords::kNone, StackUse::kFixed, 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const OpcodeInfo *info = loadnlp_opcode_info(c.code);
    // Fatal on purpose: the lines below dereference the record.
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->name, c.name);
    EXPECT_EQ(info->inline_words, c.words);
    EXPECT_EQ(info->stack_use, c.use);
    EXPECT_EQ(info->operands, c.operands);
  }
  // Two names share one code, and a lookup by code can give back just one of them; the cases above
  // expect EP_PUSH_SVAR.
  EXPECT_EQ(EP_PUSH_SPAR, EP_PUSH_SVAR);
  // The numbers themselves are pinned, so a renumbering fails here even if names and records still
  // agree with each other.
  EXPECT_EQ(EP_NORMCDF, 1094);
  EXPECT_EQ(EP_SUMIF, 1072);
  EXPECT_EQ(EP_INT, 1089);
  // 1095 is one past EP_NORMCDF (1094). A word outside the table gives a null record, which lets a
  // caller tell an opcode from another word.
  for (int word : {0, 1000, 1095, -1}) EXPECT_EQ(loadnlp_opcode_info(word), nullptr);
  // Both ends are included, and the record is used without a null check, so the loop relies on the
  // codes being contiguous. rfind with position 0 looks for the prefix only at the start of the
  // name.
  for (int code = kFirstOpcode; code <= kLastOpcode; ++code)
    EXPECT_EQ(std::string(loadnlp_opcode_info(code)->name).rfind("EP_", 0), 0u) << code;
}

// Kind 0 is a number, 1 a string and -1 an error. Two strings combine only under a comparison, and
// the result is then a number (0). A number with a string fails even for EP_EQUAL, and a -1 coming
// in goes out again, so an error deep in an expression survives to the top.
TEST(OpcodeTable, OperandKindsCombineAsNumbersOrComparedStrings) {
  EXPECT_EQ(loadnlp_combine_kinds(0, 0, EP_PLUS), 0);
  EXPECT_EQ(loadnlp_combine_kinds(1, 1, EP_EQUAL), 0);
  EXPECT_EQ(loadnlp_combine_kinds(1, 1, EP_GTHAN), 0);
  EXPECT_EQ(loadnlp_combine_kinds(1, 1, EP_PLUS), -1);
  EXPECT_EQ(loadnlp_combine_kinds(0, 1, EP_EQUAL), -1);
  EXPECT_EQ(loadnlp_combine_kinds(-1, 0, EP_PLUS), -1);
}

using SpecialNumbersTest = NlpModelFixture;

TEST_F(SpecialNumbersTest, NegativeOperandsReadTheConstantBlock) {
  // Both parameters are set before the code is created; operands -1 and -2 then have to show these
  // values instead of the defaults.
  EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_LBIGM, 5e5), 0);
  EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_DELTA, 1e-7), 0);
  NlpCode *code = nullptr;
  ASSERT_EQ(loadnlp_create_code(model, &code), 0);
  // Operand -k reads expected[k - 1]: -1 gives the 5e5 set above, -3 gives 1e30 and -8 gives 0.
  const double expected[] = {5e5, 1e-7, 1e30, 1e15, 5e-15, 1, -1, 0};
  for (int k = 1; k <= 8; ++k) {
    bool ok = false;
    EXPECT_EQ(loadnlp_number_value(code, -k, &ok), expected[k - 1]) << -k;
    EXPECT_TRUE(ok);
  }
  // Starts true so that the false below must come from the call.
  bool ok = true;
  loadnlp_number_value(code, -9, &ok);
  EXPECT_FALSE(ok);
  loadnlp_number_value(code, 0, &ok);  // an empty table
  EXPECT_FALSE(ok);
  loadnlp_free_code(&code);
}

TEST(InstructionListRecord, InitialisedWithTenCodeWordsPerRowAndGrownOnDemand) {
  InstructionList *list = nullptr;
  ASSERT_EQ(loadnlp_init_instruction_list(&list, 4), 0);
  EXPECT_EQ(list->row_capacity, 4);
  EXPECT_EQ(list->code_capacity, 40);
  EXPECT_EQ(list->first_def_row, -1);
  EXPECT_EQ(list->relax_first_aux, -1);
  // Nine rows of three words need 27 code words, well inside the 100 reserved here.
  ASSERT_EQ(loadnlp_reserve_list(list, 9, 100), 0);
  const int32_t row[] = {EP_PUSH_VAR, 0, EP_NO_OP};
  for (int i = 0; i < 9; ++i) loadnlp_append_row(list, 'E', row, 3);
  EXPECT_EQ(list->num_rows, 9);
  EXPECT_EQ(list->rows_closed, 9);
  EXPECT_EQ(list->num_blank, 9);
  // row_begin holds one entry more than there are rows: entry 9 is where a tenth row would start,
  // 9 * 3 = 27, the same place where row 8 ends.
  EXPECT_EQ(list->row_begin[9], 27);
  EXPECT_EQ(list->row_end[8], 27);
  ASSERT_EQ(loadnlp_init_instruction_list(&list, 0), 0);  // re-initialised, empty
  EXPECT_EQ(list->num_rows, 0);
  EXPECT_EQ(list->code_capacity, 0);
  loadnlp_free_instruction_list(&list);
  EXPECT_EQ(list, nullptr);
  // A second release finds a null pointer and must do nothing.
  loadnlp_free_instruction_list(&list);
}

TEST(StocParamRefTable, StartsWithTenEntriesAndDoubles) {
  StocParamRefTable *table = nullptr;
  ASSERT_EQ(loadnlp_reserve_stoc_refs(&table, 0, -1), 0);
  EXPECT_EQ(table->capacity, 10);
  EXPECT_EQ(table->entries[9].param, -1);
  EXPECT_EQ(table->entries[9].pos_capacity[1], 2);
  // Growth comes one entry early: with 9 of 10 in use the capacity already doubles to 20, and the
  // added entries start with -1 marks like the first ones.
  table->count = 9;
  ASSERT_EQ(loadnlp_reserve_stoc_refs(&table, 0, -1), 0);
  EXPECT_EQ(table->capacity, 20);
  EXPECT_EQ(table->entries[19].stage, -1);
  // The position lists follow the same rule: one of two slots is used, so the call for list 1 of
  // entry 0 doubles that list to 4.
  table->entries[0].pos_count[1] = 1;
  ASSERT_EQ(loadnlp_reserve_stoc_refs(&table, 1, 0), 0);
  EXPECT_EQ(table->entries[0].pos_capacity[1], 4);
  loadnlp_free_stoc_refs(&table);
  EXPECT_EQ(table, nullptr);
}

}  // namespace
