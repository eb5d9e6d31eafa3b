// The model linearization: each operator's rows admit exactly the operator's value (the
// linearized model is minimized and maximized at fixed operands and both must give the
// interpreter's value), small integer models reach the optimum that enumeration finds, sign
// relations of products are taken only where they state the row, a failure leaves the model
// exactly as it was, and the walk's choices (modes, expansion, constant conditions, records).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/linearz_model.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_heap.h"

namespace {

constexpr double kBigM = 1e4;
// Well above the solver's feasibility tolerance, so that "at least delta away" is decided by the
// rows and not by the tolerance.
constexpr double kDelta = 1e-3;
constexpr int kNoLinearization = 1;

// A model stated as code text: the objective, constraints of type and text, variables.
struct TextModel {
  std::string objective;
  std::vector<std::pair<char, std::string>> constraints;
  std::string types;  // one letter per variable
  std::vector<double> lower, upper;
  int sense = 1;

  CodeModel code() const {
    CodeModel m;
    m.sense = sense;
    m.num_vars = static_cast<int>(types.size());
    m.var_types = types;
    m.lower = lower;
    m.upper = upper;
    m.objective(parse_code(objective, &m.numbers));
    for (const auto &[type, text] : constraints) m.constraint(type, parse_code(text, &m.numbers));
    if (constraints.empty()) m.constraint('G', parse_code("0", &m.numbers));
    return m;
  }
};

struct LinearizationTest : NlpModelFixture {
  // A new model of the environment loaded from `m` under the linearization setting `linearz`.
  SolverModel *load(const TextModel &m, int linearz = 0) {
    int error = 0;
    SolverModel *s = ZKcreateModel(env, &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ZKsetModelIntParameter(s, ZK_IPARAM_NLP_LINEARZ, linearz), 0);
    EXPECT_EQ(ZKsetModelDouParameter(s, ZK_DPARAM_MIP_LBIGM, kBigM), 0);
    EXPECT_EQ(ZKsetModelDouParameter(s, ZK_DPARAM_MIP_DELTA, kDelta), 0);
    EXPECT_EQ(m.code().load(s), 0);
    return s;
  }
  // The objective's value by the interpreter at `x`, NaN where it has none.
  double value(SolverModel *s, int program, int row, const std::vector<double> &x) {
    double v = 0;
    const int rc = ZKexecuteInstruct(s, 1, program, row, 0, 0, 0, x.data(), nullptr, nullptr, &v,
                                     nullptr, nullptr, nullptr);
    return rc == 0 ? v : std::numeric_limits<double>::quiet_NaN();
  }
  // The optimum of a linearized model by the MIP, NaN when it is not proved.
  double mip_optimum(SolverModel *s) {
    int status = 0;
    const int rc = ZKsolveMIP(s, &status);
    if (rc != 0 || status != kSolStatusOptimal) {
      ADD_FAILURE() << "MIP rc " << rc << " status " << status;
      return NAN;
    }
    double objective = 0;
    EXPECT_EQ(ZKgetInfo(s, ZK_DINFO_MIP_OBJ, &objective), 0);
    return objective;
  }
  int32_t vars(SolverModel *s) { return s->nlp_code->vars.count; }
};

std::vector<std::vector<double>> grid(const std::vector<std::vector<double>> &values) {
  std::vector<std::vector<double>> points = {{}};
  for (const std::vector<double> &axis : values) {
    std::vector<std::vector<double>> next;
    for (const std::vector<double> &p : points)
      for (double v : axis) {
        next.push_back(p);
        next.back().push_back(v);
      }
    points = next;
  }
  return points;
}

// At every grid point (operands fixed) the linearized objective is both at least and at most
// the operator's value: its rows admit that value and no other.
TEST_F(LinearizationTest, EachOperatorsRowsAdmitExactlyItsValue) {
  const std::vector<double> wide = {-3.5, -2, -0.5, 0, 0.5, 2, 3.5};
  const std::vector<double> whole = {-2, 0, 1, 3}, binary = {0, 1};
  struct Case {
    const char *expression;
    const char *types;
    std::vector<std::vector<double>> grid;
  };
  const Case cases[] = {
      {"x0 ABS", "C", {wide}},
      {"x0 x1 MIN(2)", "CC", {wide, whole}},
      {"x0 x1 x2 MAX(3)", "CCC", {whole, wide, whole}},
      {"x0 MIN(1)", "C", {wide}},
      {"x0 FLOOR", "C", {{-2.5, -2, -1.5, -0.5, 0, 0.5, 2, 2.5, 3}}},
      {"x0 SIGN", "C", {{-3.5, -2, -0.5, 0.5, 2, 3.5}}},
      {"x0 x1 *", "BC", {binary, wide}},
      {"x1 x0 *", "BC", {binary, wide}},
      {"x0 x1 *", "BB", {binary, binary}},
      {"x0 x1 x2 + *", "BCC", {binary, whole, wide}},  // expanded into two products
      {"x0 3 ^", "B", {binary}},
      {"x0 x1 AND", "CC", {{0, 2, -3}, {0, 5, -1}}},
      {"x0 x1 OR", "CC", {{0, 2, -3}, {0, 5, -1}}},
      {"x0 x1 x2 VAND(3)", "CCC", {{0, 2}, {0, -1}, {0, 3}}},
      {"x0 x1 x2 VOR(3)", "CCC", {{0, 2}, {0, -1}, {0, 3}}},
      {"x0 NOT", "C", {{0, 1.5, -2}}},
      {"x0 x1 LTHAN", "CC", {whole, whole}},
      {"x0 x1 LTOREQ", "CC", {whole, whole}},
      {"x0 x1 GTHAN", "CC", {whole, whole}},
      {"x0 x1 GTOREQ", "CC", {whole, whole}},
      {"x0 x1 EQUAL", "CC", {whole, whole}},
      {"x0 x1 NOT_EQUAL", "CC", {whole, whole}},
      {"x0 x1 x2 IF", "CCC", {{0, 2, -1}, {-2, 3}, {1, -4}}},
      {"x0 x1 LTHAN x1 x2 IF", "CCC", {{0, 2}, {-2, 3}, {1, -4}}},
      {"x0 1 - ABS x1 MAX(2) x0 NOT +", "CC", {whole, whole}},  // nested operators
  };
  for (const Case &c : cases) {
    for (const std::vector<double> &x : grid(c.grid)) {
      std::ostringstream where;
      for (double v : x) where << v << " ";
      SCOPED_TRACE(std::string(c.expression) + " at " + where.str());
      TextModel m{c.expression, {}, c.types, x, x};
      SolverModel *plain = load(m, kNoLinearization);
      const double expected = value(plain, 0, 0, x);
      ZKdeleteModel(&plain);
      for (int sense : {1, -1}) {
        m.sense = sense;
        SolverModel *s = load(m);
        ASSERT_FALSE(model_has_nonlinear_code(s));
        EXPECT_NEAR(mip_optimum(s), expected, 1e-6) << (sense > 0 ? "least" : "largest");
        ZKdeleteModel(&s);
      }
    }
  }
}

// Optimum of a small integer model by enumeration of its points with the interpreter.
double enumerated_optimum(LinearizationTest *t, SolverModel *s, const TextModel &m) {
  std::vector<std::vector<double>> axes;
  for (size_t j = 0; j < m.types.size(); ++j) {
    std::vector<double> axis;
    for (double v = m.lower[j]; v <= m.upper[j]; v += 1) axis.push_back(v);
    axes.push_back(axis);
  }
  double best = m.sense > 0 ? INFINITY : -INFINITY;
  for (const std::vector<double> &x : grid(axes)) {
    bool feasible = true;
    for (size_t i = 0; i < m.constraints.size() && feasible; ++i) {
      const double r = t->value(s, 1, static_cast<int>(i), x);
      const char type = m.constraints[i].first;
      feasible = type == 'L' ? r <= 1e-9 : type == 'G' ? r >= -1e-9 : std::fabs(r) <= 1e-9;
    }
    if (!feasible) continue;
    const double f = t->value(s, 0, 0, x);
    best = m.sense > 0 ? std::min(best, f) : std::max(best, f);
  }
  return best;
}

TEST_F(LinearizationTest, SmallIntegerModelsReachTheirEnumeratedOptimum) {
  const TextModel models[] = {
      {"x0 3 - ABS x1 1 + ABS +", {{'G', "x0 x1 + 4 -"}}, "II", {-5, -5}, {5, 5}},
      {"x0 6 x1 - MIN(2)", {{'L', "x0 x1 + 7 -"}}, "II", {0, 0}, {6, 6}, -1},
      {"x0 x1 2 x0 * - MAX(2) x1 +", {{'G', "x0 x1 + 1 -"}}, "II", {-3, -3}, {3, 3}},
      {"3 x0 0.5 * FLOOR * x0 -", {}, "I", {-5}, {5}},
      {"x0 2 - SIGN x1 +", {{'G', "x0 x1 + 2 -"}}, "II", {-2, -2}, {4, 4}},
      {"x0 x1 * 2 x0 3 ^ * - x1 +", {{'L', "x1 x0 - 1 -"}}, "BI", {0, -3}, {1, 3}},
      {"x2 x0 x1 + * 3 x0 * - x1 +", {{'G', "x0 x1 + 1 -"}}, "IIB", {-2, -2, 0}, {2, 2, 1}, -1},
      {"x0 2 GTHAN x1 * x0 x1 EQUAL 5 * +", {{'L', "x1 3 -"}}, "II", {0, -2}, {4, 3}, -1},
      {"x0 1 GTOREQ x1 1 LTOREQ AND x0 x1 + 2 * -", {}, "II", {-1, -1}, {3, 3}},
      {"x0 x1 LTHAN NOT x0 x1 NOT_EQUAL OR x0 +", {{'G', "x1 1 -"}}, "II", {-2, 0}, {2, 3}},
      {"x0 x1 GTHAN x0 x1 - x1 x0 - IF x0 2 * +", {}, "II", {-3, -3}, {3, 3}},
  };
  for (const TextModel &m : models) {
    SCOPED_TRACE(m.objective);
    SolverModel *plain = load(m, kNoLinearization);
    const double expected = enumerated_optimum(this, plain, m);
    ZKdeleteModel(&plain);
    SolverModel *s = load(m);
    EXPECT_GT(vars(s), static_cast<int32_t>(m.types.size()));
    EXPECT_FALSE(model_has_nonlinear_code(s));
    EXPECT_NEAR(mip_optimum(s), expected, 1e-6);
    ZKdeleteModel(&s);
  }
}

// min max(x, 2 - x) + |y - 1| s.t. x + y >= 3 on [-10, 10]: 2 at x = 1, y = 2.
TEST_F(LinearizationTest, NonsmoothModelIsSolvedAsAMixedIntegerModel) {
  SolverModel *s =
      load({"x0 2 x0 - MAX(2) x1 1 - ABS +", {{'G', "x0 x1 + 3 -"}}, "CC", {-10, -10}, {10, 10}});
  EXPECT_NEAR(mip_optimum(s), 2.0, 1e-7);
  ZKdeleteModel(&s);
}

// x y = w with w in [0, infinity) used by that row alone states x y >= 0, and the linearized
// model reaches the enumerated optimum. Where w is also in the objective, or the row is not an
// equality, or w has an upper bound, the row ties x y to w and the product is left alone.
TEST_F(LinearizationTest, ProductSignsAreTakenOnlyWhereTheyStateTheRow) {
  const std::vector<double> lower = {-3, -3, 0}, upper = {3, 3, 1e30};
  const TextModel kept = {
      "x0 2 x1 * +", {{'E', "x0 x1 * 0 - NEGATE x2 +"}, {'G', "x0 x1 + 1 -"}}, "IIC", lower, upper};
  SolverModel *s = load(kept);
  EXPECT_EQ(vars(s), 6);                   // t, b1, b2
  EXPECT_NEAR(mip_optimum(s), 1.0, 1e-7);  // x = 1, y = 0
  ZKdeleteModel(&s);

  const TextModel untouched[] = {
      {"x0 2 x1 * + x2 -", kept.constraints, "IIC", lower, upper},
      {"x0 2 x1 * +", {{'L', "x0 x1 * 0 - NEGATE x2 +"}}, "IIC", lower, upper},
      {"x0 2 x1 * +", {{'E', "x0 x1 * 0 - NEGATE x2 +"}}, "IIC", lower, {3, 3, 4}},
      {"x0 2 x1 * +", {{'E', "x0 x1 * 0 - NEGATE x2 +"}, {'L', "x2 5 -"}}, "IIC", lower, upper},
  };
  for (const TextModel &m : untouched) {
    SolverModel *t = load(m);
    EXPECT_EQ(vars(t), 3);
    ZKdeleteModel(&t);
  }
}

// The enumeration of the kept model: x y >= 0, x + y >= 1, min x + 2 y.
TEST_F(LinearizationTest, ProductSignFixtureOptimumByEnumeration) {
  const TextModel m = {
      "x0 2 x1 * +", {{'G', "x0 x1 *"}, {'G', "x0 x1 + 1 -"}}, "II", {-3, -3}, {3, 3}};
  SolverModel *plain = load(m, kNoLinearization);
  EXPECT_EQ(enumerated_optimum(this, plain, m), 1.0);  // x = 1, y = 0
  ZKdeleteModel(&plain);
}

// Everything ZKlinearizeModel may change, as bytes.
std::string snapshot(const SolverModel *s) {
  std::ostringstream out;
  const NlpCode *c = s->nlp_code;
  const auto ints = [&](const int32_t *a, int32_t n) {
    out.write(reinterpret_cast<const char *>(a), sizeof(int32_t) * n);
  };
  for (const InstructionList *l : c->lists) {
    const int32_t counts[] = {l->num_rows, l->row_capacity,  l->rows_closed,
                              l->code_len, l->code_capacity, l->num_blank};
    ints(counts, 6);
    ints(l->code, l->code_len);
    ints(l->row_begin, l->num_rows + 1);
    ints(l->row_end, l->num_rows);
    ints(l->row_kind, l->num_rows);
    out.write(l->row_type, l->num_rows);
  }
  const NlpVarTable &v = c->vars;
  const int32_t counts[] = {
      v.count,          v.capacity,          v.n_intvar,           v.num_aux,
      c->numbers.count, c->numbers.capacity, s->linearz_counts[0], s->linearz_counts[1]};
  ints(counts, 8);
  out.write(reinterpret_cast<const char *>(v.lower), sizeof(double) * v.count);
  out.write(reinterpret_cast<const char *>(v.upper), sizeof(double) * v.count);
  out.write(v.types, v.count);
  out.write(reinterpret_cast<const char *>(c->numbers.values), sizeof(double) * c->numbers.count);
  return out.str();
}

TEST_F(LinearizationTest, AFailureLeavesTheModelAsItWas) {
  SolverModel *s = load({"x0 ABS x1 x2 MAX(2) + x0 x1 LTHAN x2 x0 IF +",
                         {{'L', "x2 x0 x1 + * x1 FLOOR + 4 -"}, {'G', "x0 x1 AND x2 SIGN +"}},
                         "CCB",
                         {-3, -3, 0},
                         {3, 3, 1}},
                        kNoLinearization);
  const std::string before = snapshot(s);
  int refused = 0;
  for (int nth = 1;; ++nth) {
    int rc = 0;
    {
      RefusingHeap heap(nth);
      rc = ZKlinearizeModel(s, kLinearizeLogic);
    }
    if (rc == 0) break;
    ASSERT_EQ(rc, ZKERR_OUT_OF_MEMORY);
    ASSERT_EQ(snapshot(s), before) << "refused request " << nth;
    ++refused;
  }
  EXPECT_GT(refused, 10);
  EXPECT_GT(s->nlp_code->vars.count, 3);
  ZKdeleteModel(&s);
}

TEST_F(LinearizationTest, WalkChoosesWhatToLinearize) {
  EXPECT_EQ(ZKlinearizeModel(model, kLinearizeLogic), ZKERR_INSTRUCT_NOT_LOADED);
  EXPECT_EQ(ZKlinearizeModel(nullptr, kLinearizeLogic), ZKERR_NULL_POINTER);

  // Mode 1 takes EP_ABS and leaves the comparison; mode 2 takes both.
  const TextModel both = {"x0 ABS x1 3 LTOREQ +", {}, "CC", {-2, -2}, {2, 2}};
  for (int mode : {kLinearizeMath, kLinearizeLogic}) {
    SolverModel *s = load(both, mode + 1);
    EXPECT_EQ(vars(s), 2 + 4 + (mode == kLinearizeLogic ? 2 : 0));
    ZKdeleteModel(&s);
  }
  struct Case {
    TextModel model;
    int32_t added_vars;
    int32_t recorded_objectives;
    const char *objective;  // the objective's code after the load
  };
  const Case cases[] = {
      // z (x + y) is expanded into two products of z with one variable.
      {{"x0 x1 x2 + *", {}, "BCC", {0, -1, -1}, {1, 1, 1}}, 2, 1, "x3 x4 +"},
      // x (y + 1) has no binary operand: nothing to expand or linearize.
      {{"x0 x1 1 + *", {}, "CC", {0, -1}, {1, 1}}, 0, 0, "x0 x1 1 + *"},
      // A constant condition stays; its branch decides whether the result depends on x.
      {{"1 x0 ABS 2 IF", {}, "C", {-1}, {1}}, 4, 1, "1 x3 2 IF"},
      {{"0 3 x0 ABS IF", {}, "C", {-1}, {1}}, 4, 1, "0 3 x3 IF"},
      // A binary to a positive power is the binary: no row, nothing recorded, no compaction.
      {{"x0 2 ^", {}, "B", {0}, {1}}, 0, 0, "x0 NO_OP NO_OP NO_OP"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.model.objective);
    SolverModel *s = load(c.model);
    EXPECT_EQ(vars(s), static_cast<int32_t>(c.model.types.size()) + c.added_vars);
    EXPECT_EQ(s->linearz_counts[0], c.recorded_objectives);
    const InstructionList *objective = s->nlp_code->lists[0];
    EXPECT_EQ(
        code_text(s->nlp_code, objective->code, objective->row_begin[0], objective->row_end[0]),
        c.objective);
    ZKdeleteModel(&s);
  }
}

// What each linearization adds: its columns (types in order), its rows, the bounds of its result
// column, and what the row then reads.
TEST_F(LinearizationTest, EachOperatorAddsItsColumnsAndRows) {
  constexpr double M = kBigM;
  struct Case {
    TextModel model;
    const char *added_types;
    int32_t added_rows;
    int32_t result;  // the result column, -1 for none to check
    double lower, upper;
    const char *objective;
    const char *last_row;  // the last row added, "" for none to check
  };
  const Case cases[] = {
      {{"x0 ABS", {}, "C", {-4}, {4}}, "CCCB", 4, 3, 0, M, "x3", ""},
      {{"x0 x1 x2 MAX(3)", {}, "CCC", {-4, -4, -4}, {4, 4, 4}},
       "CBBB",
       7,
       3,
       -M,
       M,
       "x3",
       "x4 x5 + x6 + 2 -"},
      {{"x0 x1 MIN(2)", {}, "CC", {-4, -4}, {4, 4}}, "CBB", 5, 2, -M, M, "x2", "x3 x4 + 1 -"},
      {{"x0 x1 *", {}, "BC", {0, -5}, {1, 3}}, "C", 4, 2, -5, 3, "x2", ""},
      {{"x0 x1 *", {}, "BC", {0, 2}, {1, 7}}, "C", 4, 2, 0, 7, "x2", ""},
      {{"x0 x1 SQRT *", {}, "BC", {0, 2}, {1, 7}}, "C", 4, 2, -M, M, "x2", ""},
      {{"x0 x1 *", {}, "BB", {0, 0}, {1, 1}}, "B", 4, 2, 0, 1, "x2", ""},
      {{"x0 0 ^ x0 -1 ^ +", {}, "B", {0}, {1}}, "", 0, -1, 0, 0, "x0 0 ^ x0 -1 ^ +", ""},
      // A chain of products: variables first, the binary last among them, numbers last.
      {{"3 x0 * x1 * x2 *", {}, "CBC", {-2, 0, -2}, {2, 1, 2}}, "C", 4, 3, -M, M, "x3 3 *", ""},
      {{"x0 @-3 x1 IF", {}, "CC", {-2, -2}, {2, 2}},
       "BBBBCC",
       9,
       -1,
       0,
       0,
       "x6 x7 +",
       "x4 x5 + 1 -"},
      {{"x0 x1 x2 VAND(3)", {}, "CCC", {-2, -2, -2}, {2, 2, 2}},
       "BBBBBB",
       14,
       -1,
       0,
       0,
       "x8",
       "x7 x8 -"},
      // The whole row x y compared with 0: a free column and the five rows of the relation.
      {{"x0", {{'E', "x0 x1 *"}}, "CC", {-2, -2}, {2, 2}}, "CBB", 5, 2, -M, M, "x0", "x3 x4 + 1 -"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.model.objective);
    SolverModel *s = load(c.model);
    const NlpCode *code = s->nlp_code;
    const int32_t own = static_cast<int32_t>(c.model.types.size());
    EXPECT_EQ(std::string(code->vars.types + own, code->vars.types + code->vars.count),
              c.added_types);
    const InstructionList *cons = code->lists[1];
    EXPECT_EQ(cons->num_rows - cons->own_rows, c.added_rows);
    if (c.result >= 0) {
      EXPECT_EQ(code->vars.lower[c.result], c.lower);
      EXPECT_EQ(code->vars.upper[c.result], c.upper);
    }
    const InstructionList *objective = code->lists[0];
    EXPECT_EQ(code_text(code, objective->code, objective->row_begin[0], objective->row_end[0]),
              c.objective);
    if (c.last_row[0] != 0) {
      const int32_t last = cons->num_rows - 1;
      EXPECT_EQ(code_text(code, cons->code, cons->row_begin[last], cons->row_end[last]),
                c.last_row);
    }
    if (c.model.constraints.size() == 1) {
      EXPECT_EQ(code_text(code, cons->code, cons->row_begin[0], cons->row_end[0]), "x2");
    }
    ZKdeleteModel(&s);
  }
}

// A linearized model read from a file of 10 variables writes its added columns and rows under
// the load's names.
TEST_F(LinearizationTest, AddedColumnsAndRowsAreNamedAsTheLoadNamesThem) {
  zktest::TempFolder dir;
  std::string text = "BEGINMODEL abs\nVARIABLES\n";
  for (int j = 0; j < 10; ++j) text += "  v" + std::to_string(j) + " -5 0 5 C\n";
  text += "OBJECTIVES\n  o MINIMIZE\n    EP_PUSH_VAR v0\n    EP_ABS\nCONSTRAINTS\n  c G\n";
  text += "    EP_PUSH_VAR v0\n    EP_PUSH_VAR v9\n    EP_PLUS\n    EP_PUSH_NUM 1\n    EP_MINUS\n";
  text += "ENDMODEL\n";
  ASSERT_EQ(ZKreadMPIFile(model, dir.write("in.mpi", text).c_str()), 0);
  int added[3] = {-1, -1, -1};
  ASSERT_EQ(ZKgetLinearizationCounts(model, &added[0], &added[1], &added[2]), 0);
  EXPECT_EQ(std::vector<int>(added, added + 3), (std::vector<int>{4, 4, 1}));
  EXPECT_EQ(ZKgetLinearizationCounts(nullptr, nullptr, nullptr, nullptr), ZKERR_NULL_POINTER);
  ASSERT_EQ(ZKwriteMPIFile(model, dir.file("out.mpi").c_str()), 0);
  std::ifstream in(dir.file("out.mpi"));
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char *name : {"AUXC0010", "AUXC0011", "AUXC0012", "AUXC0013", "AUXR0001", "AUXR0004"})
    EXPECT_NE(written.find(name), std::string::npos) << name << " in\n" << written;
  EXPECT_EQ(written.find("AUXC0014"), std::string::npos);
}

}  // namespace
