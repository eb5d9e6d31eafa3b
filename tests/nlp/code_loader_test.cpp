// Loading models given as instruction lists: the linear data and nonlinear entries they give,
// the lists as ZKgetInstruct returns them, the refusals, and the progress reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"

namespace {

using CodeLoaderTest = NlpModelFixture;

// minimize 2 x0 + 3 x1 + 1
//   r0: x0 + x1 >= 2        r1: x0 - x1 <= 1       r2: 4 x1 free
// The constraint code comes first in the array and the objective last, so that the begins that
// ZKgetInstruct writes are moved.
CodeModel small_model() {
  CodeModel m;
  m.num_vars = 2;
  // Each pair is {coefficient, column} and the last argument is the right-hand side, so {{1, 0},
  // {1, 1}} with 2 stands for x0 + x1 - 2 compared with zero. The loader has to split this back
  // into row entries and a right-hand side of 2.
  m.constraint('G', m.affine({{1, 0}, {1, 1}}, 2));
  m.constraint('L', m.affine({{1, 0}, {-1, 1}}, 1));
  m.constraint('N', m.affine({{4, 1}}, 0));
  // The objective uses the same helper, so a constant of +1 is passed as a right-hand side of -1.
  // Adding the objective after the constraints puts its code at the end of the array, which the
  // tests of ZKgetInstruct rely on.
  m.objective(m.affine({{2, 0}, {3, 1}}, -1));
  m.lower = {0, -5};
  m.upper = {10, 1e30};
  return m;
}

// The linear data of one model, copied into plain containers so that two models, or a model and
// hand-written values, can be compared field by field.
struct LpView {
  int sense = 0;
  double constant = 0;
  std::vector<double> costs, rhs, lower, upper, values;
  std::string types;
  std::vector<int> begins, rows;
};

// ZKgetLPData writes through raw pointers, so every container is sized from the model's own counts
// before the call. The begins need one more element than there are columns, for the closing end
// position. The check is an EXPECT because a gtest ASSERT can't be used in a function that returns
// a value.
LpView read_lp(SolverModel *model) {
  LpView v;
  const int m = model->num_rows, n = model->num_cols;
  v.costs.resize(n);
  v.rhs.resize(m);
  v.types.resize(m);
  v.lower.resize(n);
  v.upper.resize(n);
  v.begins.resize(n + 1);
  v.values.resize(model->num_nz);
  v.rows.resize(model->num_nz);
  EXPECT_EQ(ZKgetLPData(model, &v.sense, &v.constant, v.costs.data(), v.rhs.data(), v.types.data(),
                        v.begins.data(), nullptr, v.values.data(), v.rows.data(), v.lower.data(),
                        v.upper.data()),
            0);
  return v;
}

// The comparison is exact, also for the doubles: both ways of building the model must give
// identical numbers and the same order of entries within a column, not merely equivalent data.
void expect_same_lp(const LpView &a, const LpView &b) {
  EXPECT_EQ(a.sense, b.sense);
  EXPECT_EQ(a.constant, b.constant);
  EXPECT_EQ(a.costs, b.costs);
  EXPECT_EQ(a.rhs, b.rhs);
  EXPECT_EQ(a.types, b.types);
  EXPECT_EQ(a.begins, b.begins);
  EXPECT_EQ(a.rows, b.rows);
  EXPECT_EQ(a.values, b.values);
  EXPECT_EQ(a.lower, b.lower);
  EXPECT_EQ(a.upper, b.upper);
}

TEST_F(CodeLoaderTest, AffineRowsBecomeTheLinearModel) {
  ASSERT_EQ(small_model().load(model), 0);
  EXPECT_EQ(model->instr_loaded, 1);
  EXPECT_EQ(model->instr_loading, 0);
  EXPECT_EQ(model->status, kModelStatusLoaded);
  // Model statistics are complete as soon as the load returns, without a separate call.
  EXPECT_EQ(model->model_stats->complete, 1);  // reported once, after the load
  LpView v = read_lp(model);
  EXPECT_EQ(v.sense, 1);
  // The objective was given with -1 as its right-hand side, so its constant comes out as +1.
  EXPECT_EQ(v.constant, 1);
  EXPECT_EQ(v.costs, (std::vector<double>{2, 3}));
  EXPECT_EQ(v.rhs, (std::vector<double>{2, 1, 0}));
  EXPECT_EQ(v.types, "GLN");
  // The entries are stored by column: positions 0 and 1 hold x0 in r0 and r1, positions 2 to 4
  // hold x1 in r0, r1 and r2 with the values 1, -1 and 4. The loader reads the code row by row, so
  // it must transpose to get here.
  EXPECT_EQ(v.begins, (std::vector<int>{0, 2, 5}));
  EXPECT_EQ(v.rows, (std::vector<int>{0, 1, 0, 1, 2}));
  EXPECT_EQ(v.values, (std::vector<double>{1, 1, 1, -1, 4}));
  EXPECT_EQ(v.lower, (std::vector<double>{0, -5}));
  EXPECT_EQ(model->nlp_nz, 0);
  const NlpCode *c = model->nlp_code;
  ASSERT_NE(c, nullptr);
  // List 0 holds the objective as a single row and list 1 holds the constraints. The objective row
  // has a type too: 'L' when minimizing, and 'G' when maximizing, as the copy test below checks.
  EXPECT_EQ(c->lists[0]->num_rows, 1);
  EXPECT_EQ(c->lists[0]->row_type[0], 'L');
  EXPECT_EQ(c->lists[1]->num_rows, 3);
  EXPECT_EQ(c->lists[1]->row_rhs[0], 2);
  EXPECT_EQ(c->lists[1]->row_kind[1], kRowKindLinear);
  EXPECT_EQ(c->constants[2], 1e30);
  EXPECT_EQ(c->constants[4], 5e-15);
  EXPECT_EQ(c->row_list_key, -2);
  EXPECT_EQ(c->value_stack.capacity, 100);
  EXPECT_EQ(c->interval_lower.capacity, 1000);
  // Coefficient statistics: the smallest magnitude 1 (first met in r0), the largest 4 (x1 in r2).
  EXPECT_EQ(model->instr_coef_min, 1);
  EXPECT_EQ(model->instr_coef_min_con, 0);
  EXPECT_EQ(model->instr_coef_max, 4);
  EXPECT_EQ(model->instr_coef_max_var, 1);
  EXPECT_EQ(model->instr_coef_max_con, 2);
}

TEST_F(CodeLoaderTest, BuildsTheSameModelAsTheMatrixLoader) {
  ASSERT_EQ(small_model().load(model), 0);
  int error = 0;
  SolverModel *lp = ZKcreateModel(env, &error);
  const double costs[] = {2, 3}, rhs[] = {2, 1, 0}, values[] = {1, 1, 1, -1, 4};
  const double lower[] = {0, -5}, upper[] = {10, 1e30};
  const int begins[] = {0, 2, 5}, rows[] = {0, 1, 0, 1, 2};
  ASSERT_EQ(ZKloadLPData(lp, 3, 2, 1, 1.0, costs, rhs, "GLN", 5, begins, nullptr, values, rows,
                         lower, upper),
            0);
  expect_same_lp(read_lp(model), read_lp(lp));
}

TEST_F(CodeLoaderTest, GetInstructGivesTheCodeBackObjectiveFirst) {
  CodeModel m = small_model();
  // Start values and variable types are optional in the helper; they are set here so that the
  // round trip covers them as well.
  m.start = {1, 2};
  m.var_types = "CI";
  ASSERT_EQ(m.load(model), 0);
  std::vector<int> code(m.code.size()), con_begin(3), con_len(3);
  std::vector<double> numbers(m.numbers.size()), start(2), lower(2), upper(2);
  int sense = 0, obj_begin = -1, obj_len = 0;
  // These arrays get one character per row or column and no terminating zero, so the strings below
  // are built with an explicit length.
  char con_types[3], var_types[2];
  ASSERT_EQ(ZKgetInstruct(model, &sense, con_types, var_types, code.data(), numbers.data(),
                          start.data(), &obj_begin, &obj_len, con_begin.data(), con_len.data(),
                          lower.data(), upper.data()),
            0);
  // The expected code is the input rotated: the objective's words, which run from its begin to the
  // end of the array, followed by all the constraint words that stood in front of them.
  std::vector<int> expected(m.code.begin() + m.obj_begin[0], m.code.end());
  expected.insert(expected.end(), m.code.begin(), m.code.begin() + m.obj_begin[0]);
  EXPECT_EQ(code, expected);
  EXPECT_EQ(sense, 1);
  EXPECT_EQ(obj_begin, 0);
  EXPECT_EQ(obj_len, m.obj_len[0]);
  for (int i = 0; i < 3; ++i) {
    // With the objective moved to the front, each constraint starts later by the objective's
    // length; r0, which began at 0, now begins at obj_len.
    EXPECT_EQ(con_begin[i], m.con_begin[i] + m.obj_len[0]);
    EXPECT_EQ(con_len[i], m.con_len[i]);
  }
  EXPECT_EQ(std::string(con_types, 3), "GLN");
  EXPECT_EQ(std::string(var_types, 2), "CI");
  EXPECT_EQ(numbers, m.numbers);
  EXPECT_EQ(start, m.start);
  EXPECT_EQ(lower, m.lower);
  EXPECT_EQ(upper, m.upper);
  // Outputs not asked for are skipped.
  EXPECT_EQ(ZKgetInstruct(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
}

TEST_F(CodeLoaderTest, ACopyThroughGetInstructAndLoadInstructKeepsTheLists) {
  CodeModel m = small_model();
  // Maximizing shows that the sense survives the trip, and that it reaches the type of the
  // objective row checked at the end.
  m.sense = -1;
  ASSERT_EQ(m.load(model), 0);
  const int words = static_cast<int>(m.code.size());
  std::vector<int> code(words), con_begin(3), con_len(3);
  std::vector<double> numbers(m.numbers.size()), start(2), lower(2), upper(2);
  std::vector<char> con_types(3), var_types(2);
  int sense = 0, obj_begin = 0, obj_len = 0;
  ASSERT_EQ(ZKgetInstruct(model, &sense, con_types.data(), var_types.data(), code.data(),
                          numbers.data(), start.data(), &obj_begin, &obj_len, con_begin.data(),
                          con_len.data(), lower.data(), upper.data()),
            0);
  EXPECT_EQ(sense, -1);
  int error = 0;
  SolverModel *copy = ZKcreateModel(env, &error);
  // The begins returned by ZKgetInstruct refer to the returned code array, so both can be passed
  // straight back without adjustment.
  ASSERT_EQ(ZKloadInstruct(copy, 3, 1, 2, static_cast<int>(numbers.size()), &sense,
                           con_types.data(), var_types.data(), code.data(), words, nullptr,
                           numbers.data(), start.data(), &obj_begin, &obj_len, con_begin.data(),
                           con_len.data(), lower.data(), upper.data()),
            0);
  expect_same_lp(read_lp(model), read_lp(copy));
  const InstructionList &a = *model->nlp_code->lists[1], &b = *copy->nlp_code->lists[1];
  ASSERT_EQ(a.num_rows, b.num_rows);
  // Each row is compared as its own slice of code, from row_begin to row_end, so the test doesn't
  // depend on where the rows lie in the two lists.
  for (int i = 0; i < a.num_rows; ++i)
    EXPECT_EQ(std::vector<int>(a.code + a.row_begin[i], a.code + a.row_end[i]),
              std::vector<int>(b.code + b.row_begin[i], b.code + b.row_end[i]));
  EXPECT_EQ(copy->nlp_code->lists[0]->row_type[0], 'G');
}

TEST_F(CodeLoaderTest, NonlinearVariablesBecomeNonlinearEntries) {
  // r0: x0 * x1 + x0 - 4 <= 0 (x0 linear 1 and nonlinear, x1 nonlinear); r1: x2 >= 1;
  // objective: exp(x2) + x1.
  CodeModel m;
  m.num_vars = 3;
  // The operand of EP_PUSH_NUM is an index into this array, not a value: operand 0 pushes 4 and
  // operand 1 pushes 1.
  m.numbers = {4, 1};
  m.constraint('L', {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PUSH_VAR, 0, EP_PLUS,
                     EP_PUSH_NUM, 0, EP_MINUS});
  m.constraint('G', {EP_PUSH_VAR, 2, EP_PUSH_NUM, 1, EP_MINUS});
  m.objective({EP_PUSH_VAR, 2, EP_EXP, EP_PUSH_VAR, 1, EP_PLUS});
  ASSERT_EQ(m.load(model), 0);
  LpView v = read_lp(model);
  EXPECT_EQ(v.begins, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(v.rows, (std::vector<int>{0, 0, 1}));
  // x1 occurs in r0 only inside the product, yet it gets an entry with the value 0, so the matrix
  // has a position for each nonlinear occurrence. x0 has both a linear term and a nonlinear one
  // and shares a single entry with the value 1.
  EXPECT_EQ(v.values, (std::vector<double>{1, 0, 1}));
  // The constants move to the other side with their sign changed: - 4 in r0 becomes the right-hand
  // side 4, and - 1 in r1 becomes 1.
  EXPECT_EQ(v.rhs, (std::vector<double>{4, 1}));
  // x2 enters the objective only through exp, so its linear cost is 0; x1 keeps its cost of 1.
  EXPECT_EQ(v.costs, (std::vector<double>{0, 1, 0}));
  // The two nonlinear entries are x0 and x1 in r0. The nonlinear x2 of the objective is counted
  // apart, in nlp_obj_nz.
  EXPECT_EQ(model->nlp_nz, 2);
  EXPECT_EQ(model->nlp_obj_nz, 1);
  EXPECT_EQ(model->nlp_obj_cols[0], 2);
  EXPECT_EQ(model->nlp_col_order[2], 1);
  EXPECT_EQ(model->nlp_row_count[0], 2);
  EXPECT_EQ(model->nlp_row_count[1], 0);
  EXPECT_EQ(model->num_nlp_cons, 2);  // r0 and the objective
  // x0 and x1 are nonlinear in r0 and x2 in the objective; a variable counts if it is nonlinear
  // anywhere, even though x2 is linear in r1.
  EXPECT_EQ(model->num_nlp_vars, 3);
  EXPECT_EQ(model->model_stats->nlp_vars, 3);
  const NlpCode *c = model->nlp_code;
  EXPECT_EQ(c->lists[1]->row_kind[0], kRowKindNonlinear);
  EXPECT_EQ(c->lists[1]->row_nonlinear[0], 1);
  EXPECT_EQ(c->lists[1]->row_kind[1], kRowKindLinear);
  EXPECT_EQ(c->obj_nl_vars, 1);
  EXPECT_EQ(c->con_nl_entries, 2);
  EXPECT_EQ(c->obj_nl_mark[2], 1);
  // Pushes, plus and minus occur in these programs but aren't listed; only the multiplication and
  // the exponential are, in the order constraints first, then objective.
  EXPECT_EQ(std::vector<int>(model->used_opcodes, model->used_opcodes + model->num_used_opcodes),
            (std::vector<int>{EP_MULTIPLY, EP_EXP}));
}

TEST_F(CodeLoaderTest, RefusalsLeaveTheModelEmpty) {
  struct Case {
    const char *name;
    // A plain function pointer, so the lambdas in the table can't capture anything; each edits the
    // fresh model it is handed.
    void (*change)(CodeModel *);
    int rc;
  };
  // Each case breaks one thing in an otherwise valid model, so the code returned can be put down
  // to that change. The case with a NaN bound matters because lower > upper is false for NaN, and
  // an ordering test alone would let it through.
  const Case cases[] = {
      {"no objective", [](CodeModel *m) { m->obj_len.clear(), m->obj_begin.clear(); }, 2064},
      {"two objectives",
       [](CodeModel *m) {
         m->obj_begin.push_back(m->obj_begin[0]);
         m->obj_len.push_back(m->obj_len[0]);
       },
       2064},
      {"no variable", [](CodeModel *m) { m->num_vars = 0; }, 2064},
      {"empty row", [](CodeModel *m) { m->con_len[1] = 0; }, 2065},
      {"row past the code", [](CodeModel *m) { m->con_len[2] = 100; }, 2065},
      {"negative begin", [](CodeModel *m) { m->con_begin[0] = -1; }, 2065},
      {"lower above upper", [](CodeModel *m) { m->lower[0] = 11; }, 2066},
      // Values beyond 1e30 are infinite: no value of the variable lies at or above +infinity.
      {"lower beyond infinity below a larger upper",
       [](CodeModel *m) { m->lower[0] = 9.1e31, m->upper[0] = 1e60; }, 2066},
      {"upper below minus infinity", [](CodeModel *m) { m->upper[0] = -1e31; }, 2066},
      {"lower not a number", [](CodeModel *m) { m->lower[0] = std::nan(""); }, 2066},
      {"bad word", [](CodeModel *m) { m->code[m->con_begin[1]] = 7; }, 2067},
      {"variable out of range",
       [](CodeModel *m) {
         // r0 still pushes variable 1, which is out of range once only variable 0 exists. The
         // bounds are cut to match, so that the bad operand is the only error.
         m->num_vars = 1;
         m->lower.resize(1);
         m->upper.resize(1);
       },
       2067},
      {"bad sense", [](CodeModel *m) { m->sense = 0; }, 2007},
      {"bad row type", [](CodeModel *m) { m->con_types[0] = 'X'; }, 2004},
      {"bad variable type", [](CodeModel *m) { m->var_types = "CX"; }, 2041},
  };
  // All cases load into the same model. This works only because a refusal leaves it empty: after a
  // successful load, the next one would be refused as already loaded.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CodeModel m = small_model();
    c.change(&m);
    EXPECT_EQ(m.load(model), c.rc);
    EXPECT_EQ(model->num_rows, 0);
    EXPECT_EQ(model->instr_loaded, 0);
    EXPECT_EQ(model->instr_loading, 0);
    EXPECT_EQ(model->nlp_code, nullptr);
    EXPECT_EQ(model->status, kModelStatusNoData);
  }
  EXPECT_EQ(ZKloadNLPCode(nullptr, 1, 1, 1, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            ZKERR_NULL_POINTER);
}

// A row that divides by a constant zero refuses the load with 2019 and is named by
// ZKgetErrorRowIndex (-1 for the objective); the model stays without data.
TEST_F(CodeLoaderTest, ARowDividingByAConstantZeroRefusesTheLoadAndIsNamed) {
  for (const int at_fault : {1, -1}) {
    SCOPED_TRACE(at_fault);
    CodeModel m = small_model();
    // The zero is appended to the numbers, so its index is the old size and the indices already
    // used in the code stay valid.
    const int zero = static_cast<int>(m.numbers.size());
    m.numbers.push_back(0.0);
    const int begin = at_fault < 0 ? m.obj_begin[0] : m.con_begin[at_fault];
    // The six words go at the end of the row's program, where its value is the only one on the
    // stack: push x0, push zero, divide, then add the quotient to that value. The insert position
    // uses the old length, so the length may grow only afterwards.
    m.code.insert(m.code.begin() + begin + (at_fault < 0 ? m.obj_len[0] : m.con_len[at_fault]),
                  {EP_PUSH_VAR, 0, EP_PUSH_NUM, zero, EP_DIVIDE, EP_PLUS});
    (at_fault < 0 ? m.obj_len[0] : m.con_len[at_fault]) += 6;
    // Programs that start after the changed one have moved by six words. The strict comparison
    // leaves the changed row and those before it where they are.
    for (std::vector<int> *begins : {&m.con_begin, &m.obj_begin})
      for (int &b : *begins)
        if (b > begin) b += 6;
    EXPECT_EQ(m.load(model), ZKERR_NUMERIC_INSTABILITY);
    EXPECT_EQ(model->status, kModelStatusNoData);
    // -5 is neither a row nor the -1 of the objective, so an output that was never written can't
    // pass for an answer.
    int row = -5;
    EXPECT_EQ(ZKgetErrorRowIndex(model, &row), 0);
    EXPECT_EQ(row, at_fault);
  }
}

// minimize (x0 + 1)^2 + 2 x1 x1 + x0 x1 - 3 x1
//   r0: x0^2 + x1^2 - 4 <= 0       r1: x0 + x1 >= 1
// Every row is quadratic or affine and the model convex; `tail` is appended to r0.
CodeModel quadratic_model(const std::vector<int> &tail = {}) {
  CodeModel m;
  m.num_vars = 2;
  // Operands of EP_PUSH_NUM index this array, so in the programs below number 0 is 1, number 1 is
  // 2, number 2 is 3 and number 3 is 4.
  m.numbers = {1, 2, 3, 4};
  m.objective({EP_PUSH_VAR, 0,           EP_PUSH_NUM, 0,           EP_PLUS,     EP_PUSH_VAR,
               0,           EP_PUSH_NUM, 0,           EP_PLUS,     EP_MULTIPLY, EP_PUSH_NUM,
               1,           EP_PUSH_VAR, 1,           EP_MULTIPLY, EP_PUSH_VAR, 1,
               EP_MULTIPLY, EP_PLUS,     EP_PUSH_VAR, 0,           EP_PUSH_VAR, 1,
               EP_MULTIPLY, EP_PLUS,     EP_PUSH_NUM, 2,           EP_PUSH_VAR, 1,
               EP_MULTIPLY, EP_MINUS});
  std::vector<int> r0 = {EP_PUSH_VAR, 0, EP_PUSH_VAR, 0,       EP_MULTIPLY, EP_PUSH_VAR, 1,
                         EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PLUS, EP_PUSH_NUM, 3,           EP_MINUS};
  // The tail runs with the value of r0 already on the stack, so it must push its own term and end
  // by combining the two, as the tails below do with EP_PLUS.
  r0.insert(r0.end(), tail.begin(), tail.end());
  m.constraint('L', r0);
  m.constraint('G', m.affine({{1, 0}, {1, 1}}, 1));
  m.lower = {0, 0};
  m.upper = {10, 10};
  return m;
}

// The ordering looks at the row and the columns only and serves the sort; equality also compares
// the value, exactly.
struct QcTerm {
  int row, col1, col2;
  double value;
  bool operator<(const QcTerm &o) const {
    return std::tie(row, col1, col2) < std::tie(o.row, o.col1, o.col2);
  }
  bool operator==(const QcTerm &o) const {
    return row == o.row && col1 == o.col1 && col2 == o.col2 && value == o.value;
  }
};

// The quadratic terms of the model, each pair with its larger column first, sorted.
std::vector<QcTerm> read_qc(SolverModel *model) {
  const int count = model->qc_nz;
  std::vector<int> rows(count), cols1(count), cols2(count);
  std::vector<double> values(count);
  EXPECT_EQ(ZKgetQCData(model, rows.data(), cols1.data(), cols2.data(), values.data()), 0);
  std::vector<QcTerm> terms;
  // A pair of columns may be reported either way round; putting the larger first makes x0 x1 and
  // x1 x0 the same term, so the result can be compared with a fixed list.
  for (int k = 0; k < count; ++k)
    terms.push_back(
        {rows[k], std::max(cols1[k], cols2[k]), std::min(cols1[k], cols2[k]), values[k]});
  std::sort(terms.begin(), terms.end());
  return terms;
}

// With the quadratic check on, a model of quadratic and affine rows is loaded as linear data and
// quadratic terms (values are second derivatives: 2 for x0^2, 1 for x0 x1), its lists kept only
// for ZKgetInstruct, so that the optimizer takes it as a quadratic program and reaches the optimum
// of the nonlinear route.
TEST_F(CodeLoaderTest, QuadraticRowsBecomeQuadraticDataWithTheQuadraticCheck) {
  // The parameter has to be set before the load, because it is the load that decides between
  // quadratic data and instruction lists.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_QUADCHK, 1), 0);
  ASSERT_EQ(quadratic_model().load(model), 0);
  EXPECT_EQ(model->instr_loaded, 0);
  EXPECT_EQ(model->nlp_nz + model->nlp_obj_nz, 0);
  std::vector<int> code(quadratic_model().code.size());
  EXPECT_EQ(ZKgetInstruct(model, nullptr, nullptr, nullptr, code.data(), nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  // The code comes back unchanged, without a rotation, because quadratic_model adds its objective
  // first.
  EXPECT_EQ(code, quadratic_model().code);
  LpView v = read_lp(model);
  // (x0 + 1)^2 expands to x0^2 + 2 x0 + 1, which gives the constant 1 and the cost 2 of x0; the
  // cost of x1 is the -3 of the last term.
  EXPECT_EQ(v.constant, 1);
  EXPECT_EQ(v.costs, (std::vector<double>{2, -3}));
  EXPECT_EQ(v.rhs, (std::vector<double>{4, 1}));
  EXPECT_EQ(v.types, "LG");
  // Row -1 is the objective. Its 2 x1 x1 has the second derivative 4, the square of x0 gives 2 and
  // the mixed term 1; the two squares of r0 give 2 each.
  EXPECT_EQ(read_qc(model),
            (std::vector<QcTerm>{
                {-1, 0, 0, 2}, {-1, 1, 0, 1}, {-1, 1, 1, 4}, {0, 0, 0, 2}, {0, 1, 1, 2}}));
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  double quadratic_route = 0;
  ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &quadratic_route), 0);

  // The second model is loaded without setting the parameter and stays in instruction lists, so
  // the two optimizations take different routes to the same problem.
  SolverModel *nonlinear = ZKcreateModel(env, &status);
  ASSERT_EQ(quadratic_model().load(nonlinear), 0);
  EXPECT_EQ(nonlinear->instr_loaded, 1);
  ASSERT_EQ(ZKoptimize(nonlinear, 0, &status), 0);
  double nonlinear_route = 0;
  ASSERT_EQ(ZKgetInfo(nonlinear, ZK_DINFO_POBJ, &nonlinear_route), 0);
  // The optimum lies at x0 = 0, x1 = 1, where r1 is tight and the objective is 1 + 2 + 0 - 3 = 0.
  // Two iterative methods reach it only approximately, hence the tolerance.
  EXPECT_NEAR(quadratic_route, nonlinear_route, 1e-6);
}

// A row that is not exactly quadratic keeps the model in instruction lists.
TEST_F(CodeLoaderTest, ARowThatIsNotQuadraticKeepsTheCode) {
  const std::vector<std::vector<int>> tails = {
      {EP_PUSH_VAR, 0, EP_EXP, EP_PLUS},  // + exp(x0)
      {EP_PUSH_VAR, 0, EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_MULTIPLY,
       EP_PLUS},                                             // x0^2 x1
      {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_DIVIDE, EP_PLUS},  // + x0 / x1
  };
  for (const std::vector<int> &tail : tails) {
    // The tails have 4, 9 and 6 words, so the length is enough to tell which one failed.
    SCOPED_TRACE(tail.size());
    int error = 0;
    // Every tail gets its own model, since these loads succeed and a loaded model refuses another
    // load.
    SolverModel *m = ZKcreateModel(env, &error);
    ASSERT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_NLP_QUADCHK, 1), 0);
    ASSERT_EQ(quadratic_model(tail).load(m), 0);
    EXPECT_EQ(m->instr_loaded, 1);
    // One unsuitable row decides for the whole model: the objective is still quadratic, yet no
    // quadratic terms are taken out of it.
    EXPECT_EQ(m->qc_nz, 0);
    EXPECT_GT(m->nlp_nz, 0);
  }
}

TEST_F(CodeLoaderTest, ASecondLoadIsRefusedAndChangesNothing) {
  ASSERT_EQ(small_model().load(model), 0);
  EXPECT_EQ(small_model().load(model), ZKERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(model->num_rows, 3);
  EXPECT_EQ(model->instr_loaded, 1);
}

TEST_F(CodeLoaderTest, GetInstructNeedsInstructionLists) {
  int sense = 0;
  EXPECT_EQ(ZKgetInstruct(nullptr, &sense, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr),
            ZKERR_NULL_POINTER);
  // A model loaded from matrix data holds no instruction lists, so the request is refused although
  // the model itself is valid.
  const double costs[] = {1}, rhs[] = {1}, values[] = {1};
  const int begins[] = {0, 1}, rows[] = {0};
  ASSERT_EQ(ZKloadLPData(model, 1, 1, 1, 0, costs, rhs, "L", 1, begins, nullptr, values, rows,
                         nullptr, nullptr),
            0);
  EXPECT_EQ(ZKgetInstruct(model, &sense, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr),
            ZKERR_INFO_NOT_AVAILABLE);
}

// A progress callback that records the locations and the progress fields, and stops at one
// location.
struct Progress {
  std::vector<int> locations;
  std::vector<double> percents;
  // -1 matches none of the locations reported during a load, so by default the callback records
  // everything and never stops it.
  int stop_at = -1;
};

// The data pointer is the Progress object given to ZKsetCallback, which must outlive the load. The
// percentage is read from the model at the time of the call, and a nonzero return asks the loader
// to stop.
int record_progress(SolverModel *model, int location, void *data) {
  auto *p = static_cast<Progress *>(data);
  p->locations.push_back(location);
  p->percents.push_back(model->instr_load_percent);
  return location == p->stop_at ? 1 : 0;
}

TEST_F(CodeLoaderTest, ReportsTheStartRowsAndEndOfALoad) {
  Progress p;
  ZKsetCallback(model, record_progress, &p);
  EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);  // every report is due
  ASSERT_EQ(small_model().load(model), 0);
  // Location 7 is reported once at the start, 8 repeatedly while the rows are worked through, and
  // 9 once at the end.
  EXPECT_EQ(p.locations, (std::vector<int>{7, 8, 8, 8, 8, 8, 9}));
  EXPECT_EQ(p.percents.front(), 0);
  EXPECT_EQ(p.percents.back(), 100);
  // The count takes in the objective: five entries in the rows and two costs make 7.
  EXPECT_EQ(model->instr_load_nz, 7);
  EXPECT_EQ(model->instr_load_nlp_nz, 0);
}

TEST_F(CodeLoaderTest, AStopByTheCallbackLeavesTheModelEmptyButKeepsItsStrings) {
  char text[] = "a";
  char *texts[] = {text};
  for (int location : {7, 8, 9}) {
    SCOPED_TRACE(location);
    // The strings are stored before the model data, so the interrupted load finds them already
    // there and must not discard them with its own work.
    ASSERT_EQ(ZKloadStringData(model, 1, texts), 0);
    Progress p;
    p.stop_at = location;
    ZKsetCallback(model, record_progress, &p);
    EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);
    EXPECT_EQ(small_model().load(model), ZKERR_USER_INTERRUPT);
    // The last location recorded is the one that stopped the load, so no report follows a stop;
    // for 8 this means the first of its reports ends the load.
    EXPECT_EQ(p.locations.back(), location);
    EXPECT_EQ(model->num_rows, 0);
    EXPECT_EQ(model->instr_loaded, 0);
    // Unlike after the refusals above, the code object still exists here, because it owns the
    // strings.
    ASSERT_NE(model->nlp_code, nullptr);
    EXPECT_EQ(model->nlp_code->strings.count, 1);
    EXPECT_EQ(model->progress_cb, record_progress);
    // Deleting the strings lets the next pass load them again into the same model.
    ASSERT_EQ(ZKdeleteStringData(model), 0);
  }
}

}  // namespace
