// The relaxation walker and its operand services: what the stack holds after a row, which
// operators reach a routine (stand-in routines in the stack's table) and at which levels, a
// routine's negative marker merged with dependent slots, the flags of rows a routine appends,
// the constant condition of EP_IF, malformed rows, stack growth; operands as numbers, lone
// variables or auxiliaries with defining rows found again later; the lookup of a defining row
// when rows are relaxed again; and sums replaced by the variable of their defining row in the
// pass at level -1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexr_dispatch.h"
#include "nlp/convexr_operand.h"
#include "nlp/linearz_write.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/relaxation_oracle.h"

namespace {

constexpr int kNoLinearization = 1;

struct RelaxWalkTest : NlpModelFixture {
  // Constraint rows of the given code over x0 .. x7, each in [lo, hi] (x3 and x4 integer);
  // the objective is x0.
  void load(const std::vector<std::string> &rows, double lo = 0, double hi = 1,
            const std::string &objective = "x0") {
    CodeModel m;
    m.num_vars = 8;
    m.lower.assign(8, lo);
    m.upper.assign(8, hi);
    m.start.assign(8, 0.5 * (lo + hi));
    m.var_types = "CCCIICCC";
    m.objective(parse_code(objective, &m.numbers));
    for (const std::string &row : rows) m.constraint('L', parse_code(row, &m.numbers));
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, kNoLinearization), 0);
    ASSERT_EQ(m.load(model), 0);
    convexr_stack_free(&stack);
    ASSERT_EQ(convexr_stack_init(&stack), 0);
  }
  // A fresh model in place of the loaded one.
  void renew_model() {
    ZKdeleteModel(&model);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
  }
  void TearDown() override {
    convexr_stack_free(&stack);
    NlpModelFixture::TearDown();
  }
  InstructionList *list(int k) const { return model->nlp_code->lists[k]; }
  NlpVarTable &vars() const { return model->nlp_code->vars; }
  std::string row(int k, int r) const { return row_text(model, k, r); }
  // The row's text without its blank words.
  std::string dense(int k, int r) const {
    std::string text = row(k, r), out;
    for (size_t at = 0; (at = text.find("NO_OP")) != std::string::npos;)
      text.erase(at, text.size() > at + 5 && text[at + 5] == ' ' ? 6 : 5);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  int walk(int k, int r, int level) {
    return convexr_relax_expr(model, k, r, 0, 0, &stack, -1, level);
  }

  RelaxStack stack{};
};

TEST_F(RelaxWalkTest, StackAfterOneRow) {
  struct Case {
    const char *row;
    int level;
    int result;
    int dependence;  // of the result slot; -1 when none is pushed
  } cases[] = {
      {"#0 #0", 1, 0, -1},
      {"x1 3 *", 1, 0, 1},
      {"3 5 * 2 +", 1, 0, 0},
      {"x1 x2 *", 1, 0, 1},  // the product's routine: one auxiliary
      {"3 x1 /", 2, 0, 1},
      {"VPUSH_VAR(3,1,2,3) SUM(3)", 1, 0, 3},
      {"VPUSH_VAR(0) PI", 1, 0, 0},
      {"0 x1 3 IF", 1, 0, 0},        // a constant condition 0 takes the else-value
      {"2.5 x1 3 IF", 1, 0, 1},      // anything else the then-value
      {"-1 SQRT x1 3 IF", 1, 0, 1},  // NaN too
      {"1 2 3 NORMCDF", 1, 0, 0},
      {"x1 x2", 1, 2067, -1},
      {"x1 x2 + +", 1, 2067, -1},
      {"x1 #1095", 1, 2067, -1},
      {"x1 #-5", 1, 2067, -1},
      {"x1 x2 x3 / -", 0, 0, -1},  // level 0 reads nothing
  };
  load({"x0"});
  for (const Case &c : cases) {
    // The words after the last row, walked as a range.
    InstructionList *l = list(1);
    l->code_len = l->row_end[l->num_rows - 1];
    const int32_t begin = l->code_len;
    std::vector<double> numbers;
    const int32_t base = model->nlp_code->numbers.count;
    for (int w : parse_code(c.row, &numbers, base)) ASSERT_EQ(linearz_push_word(l, w), 0);
    for (double x : numbers)
      ASSERT_EQ(linearz_add_number(&model->nlp_code->numbers, x, nullptr), 0);
    stack.dependence[0] = -1;
    EXPECT_EQ(convexr_relax_expr(model, 1, -1, begin, l->code_len, &stack, -1, c.level), c.result)
        << c.row;
    if (c.result == 0) {
      EXPECT_EQ(stack.dependence[0], c.dependence) << c.row;
    }
  }
}

// Stand-in operator routines: each records its call and leaves its operands merged, as a routine
// that writes no rows does; the one of EP_NORMCDF marks its slot -2, a negative marker that a
// routine may leave on an operator it keeps in place.
struct RoutineCall {
  int32_t opcode, code_pos, count, top;
  int level;
  bool operator==(const RoutineCall &) const = default;
};
std::vector<RoutineCall> g_calls;

int standin_routine(SolverModel *, int32_t opcode, int, int32_t, int32_t code_pos, int32_t count,
                    RelaxStack *stack, int32_t *top, int level) {
  g_calls.push_back({opcode, code_pos, count, *top, level});
  convexr_merge_slots(stack, top, count);
  if (opcode == EP_NORMCDF) stack->dependence[*top] = -2;
  return 0;
}

RelaxRoutine every_standin(int32_t) {
  return &standin_routine;
}

// Which operators reach their routine, with which arguments, at which level.
TEST_F(RelaxWalkTest, OperatorsReachTheirRoutines) {
  struct Case {
    const char *row;
    int level;
    std::vector<RoutineCall> calls;  // code positions count from the row's first word
    int dependence;                  // of the result slot
  } cases[] = {
      {"x1 3 *", 1, {}, 1},
      {"x1 x2 *", 1, {{EP_MULTIPLY, 4, 2, 1, 1}}, 2},
      {"x1 x2 *", 3, {{EP_MULTIPLY, 4, 2, 1, 3}}, 2},
      {"3 x1 /", 2, {{EP_DIVIDE, 4, 2, 1, 2}}, 1},
      {"x1 3 /", 2, {}, 1},
      {"x1 x2 +", 1, {}, 2},
      {"x1 x2 +", -1, {{EP_PLUS, 4, 2, 1, -1}}, 2},
      {"x1 3 -", -1, {}, 1},
      {"x1 x2 *", -1, {}, 2},
      {"3 EXP", 1, {}, 0},
      {"x1 EXP", 1, {{EP_EXP, 2, 1, 0, 1}}, 1},
      {"x1 x2 3 MAX(3)", 1, {{EP_MAX, 7, 3, 2, 1}}, 2},
      {"x1 0 x2 IF", 1, {{EP_IF, 6, 3, 2, 1}}, 2},
      {"1 2 3 NORMCDF", 2, {{EP_NORMCDF, 6, 3, 2, 2}}, -2},
      // The routine's negative marker merged with two dependent slots: the sum still depends
      // on variables, so the operator above it is relaxed and the product is no constant factor.
      {"x1 x2 x3 NORMCDF x1 x2 SUM(3) EXP",
       1,
       {{EP_NORMCDF, 6, 3, 2, 1}, {EP_EXP, 13, 1, 0, 1}},
       1},
      {"x1 x2 x3 NORMCDF x1 x2 SUM(3) x4 *",
       1,
       {{EP_NORMCDF, 6, 3, 2, 1}, {EP_MULTIPLY, 15, 2, 1, 1}},
       2},
  };
  load({"x0"});
  stack.routine_of = &every_standin;
  for (const Case &c : cases) {
    InstructionList *l = list(1);
    l->code_len = l->row_end[l->num_rows - 1];
    const int32_t begin = l->code_len;
    std::vector<double> numbers;
    for (int w : parse_code(c.row, &numbers, model->nlp_code->numbers.count))
      ASSERT_EQ(linearz_push_word(l, w), 0);
    for (double x : numbers)
      ASSERT_EQ(linearz_add_number(&model->nlp_code->numbers, x, nullptr), 0);
    g_calls.clear();
    ASSERT_EQ(convexr_relax_expr(model, 1, -1, begin, l->code_len, &stack, -1, c.level), 0)
        << c.row;
    for (RoutineCall &call : g_calls) call.code_pos -= begin;
    EXPECT_EQ(g_calls, c.calls) << c.row << " at level " << c.level;
    EXPECT_EQ(stack.dependence[0], c.dependence) << c.row << " at level " << c.level;
  }
  // Operators relaxed at level 2 or more are recorded, except the products.
  int32_t room[4] = {};
  model->relaxed_ops = room;
  model->relaxed_op_capacity = 4;
  const auto walk_text = [&](const char *text, int level) {
    InstructionList *l = list(1);
    const int32_t begin = l->code_len;
    for (int w : parse_code(text, nullptr)) ASSERT_EQ(linearz_push_word(l, w), 0);
    ASSERT_EQ(convexr_relax_expr(model, 1, -1, begin, l->code_len, &stack, -1, level), 0);
  };
  walk_text("x1 EXP", 1);
  walk_text("x1 x2 *", 2);
  EXPECT_EQ(model->num_relaxed_ops, 0);
  walk_text("x1 EXP", 2);
  walk_text("x1 SQRT", 3);
  EXPECT_EQ(model->num_relaxed_ops, 2);
  EXPECT_EQ(room[0], EP_EXP);
  EXPECT_EQ(room[1], EP_SQRT);
  model->relaxed_ops = nullptr;
  model->num_relaxed_ops = model->relaxed_op_capacity = 0;
}

// A stand-in that appends one bounding row (x1 - x2 <= 0), leaves its operand in place and
// answers g_append_result.
int g_append_result = 0;
int appending_routine(SolverModel *model, int32_t, int, int32_t, int32_t, int32_t count,
                      RelaxStack *stack, int32_t *top, int) {
  InstructionList *con = model->nlp_code->lists[1];
  const int words[] = {EP_PUSH_VAR, 1, EP_PUSH_VAR, 2, EP_MINUS};
  for (int w : words)
    if (linearz_push_word(con, w) != 0) return ZKERR_OUT_OF_MEMORY;
  if (linearz_end_row(con, 'L') != 0) return ZKERR_OUT_OF_MEMORY;
  convexr_merge_slots(stack, top, count);
  return g_append_result;
}

// Rows a routine appends while a row is walked take the walked row's flag word, after a walk
// without error only.
TEST_F(RelaxWalkTest, AppendedRowsTakeTheWalkedRowsFlags) {
  load({"x1 EXP", "x2 EXP"});
  InstructionList *con = list(1);
  con->row_flags[0] = con->row_flags[1] = 0x4;
  stack.routine_of = [](int32_t) -> RelaxRoutine { return &appending_routine; };
  g_append_result = 0;
  ASSERT_EQ(walk(1, 0, 1), 0);
  ASSERT_EQ(list(1)->num_rows, 3);
  EXPECT_EQ(list(1)->row_flags[2], 0x4);
  g_append_result = ZKERR_INSTRUCT_SYNTAX_ERROR;
  EXPECT_EQ(walk(1, 1, 1), ZKERR_INSTRUCT_SYNTAX_ERROR);
  ASSERT_EQ(list(1)->num_rows, 4);
  EXPECT_EQ(list(1)->row_flags[3], 0);
  g_append_result = 0;
  list(1)->row_flags[0] = 0;
  ASSERT_EQ(walk(1, 0, 1), 0);
  ASSERT_EQ(list(1)->num_rows, 5);
  EXPECT_EQ(list(1)->row_flags[4], 0);
}

TEST_F(RelaxWalkTest, StackGrowsForLongRows) {
  std::string text = "x1";
  for (int k = 0; k < 250; ++k) text = "x1 " + text;
  for (int k = 0; k < 250; ++k) text += " +";
  load({text});
  EXPECT_EQ(walk(1, 0, 1), 0);
  EXPECT_GE(stack.capacity, 251);
  EXPECT_EQ(stack.dependence[0], 2);
}

TEST_F(RelaxWalkTest, RelaxedOperatorRecordedOnce) {
  load({"x1"});
  convexr_note_relaxed_op(model, EP_EXP);  // no list: nothing
  EXPECT_EQ(model->num_relaxed_ops, 0);
  int32_t room[4] = {};
  model->relaxed_ops = room;
  model->relaxed_op_capacity = 4;
  convexr_note_relaxed_op(model, EP_EXP);
  convexr_note_relaxed_op(model, EP_EXP);
  convexr_note_relaxed_op(model, EP_LOG);
  EXPECT_EQ(model->num_relaxed_ops, 2);
  EXPECT_EQ(room[0], EP_EXP);
  EXPECT_EQ(room[1], EP_LOG);
  model->relaxed_ops = nullptr;
  model->num_relaxed_ops = model->relaxed_op_capacity = 0;
}

// The operand [begin, end) of constraint row r.
struct Operand {
  int32_t var = -9;
  double point = -9, lo = 0, hi = 0;
  int is_const = -1;
  int counter = 2;
};

TEST_F(RelaxWalkTest, NarrowOperandsBecomeNumbers) {
  load({"x1 x2 +", "x1 x2 +", "x1 x2 +", "x1 x2 +"}, 0, 1);
  vars().lower[1] = vars().upper[1] = 2;
  Operand o;
  ASSERT_EQ(convexr_operand_var(model, 1, 0, 0, 2, &o.var, &o.point, &o.lo, &o.hi, &o.is_const,
                                &o.counter),
            0);
  EXPECT_EQ(o.is_const, 1);
  EXPECT_EQ(o.var, -1);
  EXPECT_EQ(o.point, 2);
  EXPECT_EQ(o.counter, 1);
  EXPECT_EQ(row(1, 0), "2 x2 +");
  // [1, 1 + 5e-7] stays a variable whatever the substitution mode and the row's flags: as a number
  // it would hold the relaxation at one value of an interval that is not a point.
  vars().lower[1] = 1;
  vars().upper[1] = 1 + 5e-7;
  vars().start[1] = 7;  // outside: the point is the midpoint
  vars().lower[2] = vars().upper[2] = 0;
  struct Case {
    int subout;
    int32_t flags;
    int is_const;
  } cases[] = {{1, 0, 0}, {0, 0, 0}, {1, 0x2, 0}};
  for (int r = 1; r <= 3; ++r) {  // a row of its own for each case: a number rewrites it
    const Case &c = cases[r - 1];
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_SUBOUT_MODE, c.subout), 0);
    list(1)->row_flags[r] = c.flags;
    const int32_t b = list(1)->row_begin[r], e = list(1)->row_end[r];
    Operand p;
    ASSERT_EQ(convexr_operand_var(model, 1, r, b, e, &p.var, &p.point, &p.lo, &p.hi, &p.is_const,
                                  nullptr),
              0);
    EXPECT_EQ(p.is_const, c.is_const) << c.subout << ' ' << c.flags;
    if (c.is_const) {
      EXPECT_DOUBLE_EQ(p.point, 1 + 2.5e-7);
    }
  }
}

TEST_F(RelaxWalkTest, CompoundOperandsGetOneAuxiliaryEach) {
  load({"x1 x2 + SQR", "x1 x2 + EXP", "x3 x4 + SQR", "x1 SQR"}, 0, 1);
  model->relax_base_rows = list(1)->num_rows;
  const int n = vars().count;
  Operand o;
  ASSERT_EQ(convexr_operand_var(model, 1, 0, 0, 5, &o.var, &o.point, &o.lo, &o.hi, &o.is_const,
                                &o.counter),
            0);
  EXPECT_EQ(o.var, n);
  EXPECT_EQ(o.lo, 0);
  EXPECT_DOUBLE_EQ(o.hi, 2);  // enclosures are rounded outward
  EXPECT_EQ(o.counter, 2);
  EXPECT_EQ(vars().lower[n], 0);
  EXPECT_DOUBLE_EQ(vars().upper[n], 2);
  EXPECT_EQ(vars().start[n], 1);
  EXPECT_EQ(vars().types[n], 'C');
  ASSERT_EQ(list(1)->num_rows, 5);
  EXPECT_EQ(row(1, 4), "x1 x2 + x8 -");
  EXPECT_EQ(list(1)->row_type[4], 'E');
  EXPECT_EQ(row(1, 0), "x8 NO_OP NO_OP NO_OP SQR");
  // The same sum in another row finds x8 and writes nothing.
  const int32_t b = list(1)->row_begin[1];
  ASSERT_EQ(convexr_operand_var(model, 1, 1, b, b + 5, &o.var, &o.point, &o.lo, &o.hi, &o.is_const,
                                nullptr),
            0);
  EXPECT_EQ(o.var, n);
  EXPECT_EQ(list(1)->num_rows, 5);
  EXPECT_EQ(dense(1, 1), "x8 EXP");
  // A sum of integer variables makes an integer auxiliary; a lone variable is itself.
  const int32_t b2 = list(1)->row_begin[2];
  ASSERT_EQ(convexr_operand_var(model, 1, 2, b2, b2 + 5, &o.var, &o.point, &o.lo, &o.hi,
                                &o.is_const, nullptr),
            0);
  EXPECT_EQ(o.var, n + 1);
  EXPECT_EQ(vars().types[n + 1], 'I');
  const int32_t b3 = list(1)->row_begin[3];
  ASSERT_EQ(convexr_operand_var(model, 1, 3, b3, b3 + 2, &o.var, &o.point, &o.lo, &o.hi,
                                &o.is_const, nullptr),
            0);
  EXPECT_EQ(o.var, 1);
  EXPECT_EQ(list(1)->num_rows, 6);
}

// The oracle over defining rows of compound operands on random boxes, and a row it must refuse.
TEST_F(RelaxWalkTest, DefiningRowsHoldOnTheGraph) {
  std::mt19937_64 rng(7);
  for (int box = 0; box < 20; ++box) {
    renew_model();
    load({"x1 x2 * x3 + EXP", "x1 x2 * x3 + SQR", "x1 x4 - SQRT"}, -3, 2);
    for (int j = 0; j < 5; ++j)
      propagation_oracle::random_interval(&rng, vars().types[j] != 'C', &vars().lower[j],
                                          &vars().upper[j]);
    model->relax_base_rows = list(1)->num_rows;
    for (int r = 0; r < 3; ++r) {
      const int32_t b = list(1)->row_begin[r];
      Operand o;
      ASSERT_EQ(convexr_operand_var(model, 1, r, b, b + (r < 2 ? 8 : 5), &o.var, &o.point, &o.lo,
                                    &o.hi, &o.is_const, nullptr),
                0);
    }
    const int32_t first = model->relax_base_rows;
    EXPECT_EQ(relaxation_oracle::check_rows(model, 8, first, 20, box), "") << box;
  }
  // x8 <= x1 does not hold for x8 = x1 * x2 + x3 where x3 > 0.
  for (int j = 1; j <= 3; ++j) vars().lower[j] = j == 3 ? 1 : 0, vars().upper[j] = j == 3 ? 2 : 1;
  for (int w : parse_code("x8 x1 -", nullptr)) ASSERT_EQ(linearz_push_word(list(1), w), 0);
  ASSERT_EQ(linearz_end_row(list(1), 'L'), 0);
  EXPECT_NE(relaxation_oracle::check_rows(model, 8, model->relax_base_rows, 20, 1), "");
}

TEST_F(RelaxWalkTest, NoReuseBeforeTheFirstRelaxation) {
  load({"x1 x2 + SQR", "x1 x2 + SQR"}, 0, 1);
  Operand o, p;
  ASSERT_EQ(
      convexr_operand_var(model, 1, 0, 0, 5, &o.var, &o.point, &o.lo, &o.hi, &o.is_const, nullptr),
      0);
  const int32_t b = list(1)->row_begin[1];
  ASSERT_EQ(convexr_operand_var(model, 1, 1, b, b + 5, &p.var, &p.point, &p.lo, &p.hi, &p.is_const,
                                nullptr),
            0);
  EXPECT_NE(o.var, p.var);
  EXPECT_EQ(list(1)->num_rows, 4);
}

TEST_F(RelaxWalkTest, LookupOfDefiningRows) {
  load({"x1 x2 * x5 -", "x1 x2 * x6 -", "x1 SQR x7 -", "x1 x2 * x6 +"}, 0, 1);
  model->relax_base_rows = 1;
  list(1)->row_flags[1] = 0x2;  // a copy of the reformulation: never matched
  int32_t v = -9;
  double lo = 0, hi = 0;
  int trailing = 0;
  const InstructionList *c = list(1);
  const auto find = [&](int32_t row, int32_t words, int32_t exclude) {
    convexr_find_defined_var(model, c, c, &vars(), c->row_begin[row], c->row_begin[row] + words,
                             exclude, &v, &lo, &hi, &trailing);
    return v;
  };
  // x1 x2 * of row 3: row 0 lies below the base count and row 1 is a copy.
  EXPECT_EQ(find(3, 5, -1), -1);
  list(1)->row_flags[1] = 0;
  EXPECT_EQ(find(3, 5, -1), 6);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 1);
  EXPECT_EQ(find(3, 5, 1), -1);  // its one match excluded
  EXPECT_EQ(trailing, 0);
  // Relaxing again: the variable that follows the range, when there is one.
  model->relax_done_rows = 4;
  EXPECT_EQ(find(1, 5, -1), 6);
  EXPECT_EQ(trailing, 1);
  trailing = 0;
  EXPECT_EQ(find(1, 3, -1), -1);            // followed by EP_MULTIPLY, not a variable push
  list(1)->code[c->row_begin[1] + 6] = 99;  // a push of no variable
  EXPECT_EQ(find(1, 5, -1), -1);
  EXPECT_EQ(trailing, 0);
}

TEST_F(RelaxWalkTest, SumsTakeTheVariableOfTheirDefiningRow) {
  load({"x3", "x1 x2 + x5 -", "x2 x1 + x3 *", "x1 x2 - x3 *"}, 0, 1, "x1 x2 + x3 +");
  EXPECT_EQ(walk(0, 0, -1), 0);
  EXPECT_EQ(row(0, 0), "x1 x2 + x3 +");  // base count 0: nothing is found
  EXPECT_EQ(stack.dependence[0], 2);
  model->relax_base_rows = 1;  // row 1 on are relaxation rows
  EXPECT_EQ(walk(0, 0, -1), 0);
  EXPECT_EQ(row(0, 0), "x5 NO_OP NO_OP NO_OP x3 +");
  EXPECT_EQ(stack.dependence[0], 2);
  EXPECT_EQ(walk(0, 0, 1), 0);  // at level 1 a sum reaches no routine
  for (int r = 1; r <= 3; ++r) {
    const std::string before = row(1, r);
    EXPECT_EQ(walk(1, r, -1), 0);
    EXPECT_EQ(row(1, r), before);  // its own row, x2 + x1 and x1 - x2 match nothing
  }
  EXPECT_EQ(list(1)->num_rows, 4);
}

}  // namespace
