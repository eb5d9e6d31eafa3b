// The choice of the branching variable, kind and point: the width rules with integers,
// priorities and the root box, the precedence and fixed points of undecided IF and POWER
// auxiliaries, the row-violation rules, and that a rule finding no candidate still names a
// variable to split.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "global/gop_analysis.h"
#include "global/gop_boxlist.h"
#include "global/gop_branch_select.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

constexpr int kNoOp = 0;

struct Holder {
  GopBoxList *list;
  explicit Holder(int n) : list(static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)))) {
    EXPECT_EQ(gopbbman_boxlist_init(list, 1, n), 0);
  }
  ~Holder() { gopbbman_boxlist_free(list); }
  void set(const std::vector<double> &lb, const std::vector<double> &ub) {
    std::vector<double> pt(lb.size());
    for (size_t j = 0; j < lb.size(); ++j) pt[j] = 0.5 * (lb[j] + ub[j]);
    gopbbman_box_set(list, static_cast<int>(lb.size()), nullptr, nullptr, lb.data(), ub.data(),
                     pt.data(), nullptr, nullptr, nullptr);
  }
};

class GopBranchSelect : public NlpModelFixture {
 protected:
  // min x0*x1 + x2*x3 s.t. x0 + x1 + x2 + x3 <= 100 (nonlinear in every variable), the types
  // given; the relaxation analysis arrays made (all operators 0).
  void load(const std::string &types) {
    fresh();
    CodeModel c;
    c.num_vars = 4;
    c.objective({EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PUSH_VAR, 2, EP_PUSH_VAR, 3,
                 EP_MULTIPLY, EP_PLUS});
    c.constraint('L', c.affine({{1, 0}, {1, 1}, {1, 2}, {1, 3}}, 100));
    c.var_types = types;
    c.lower = {-100, -100, -100, -100};
    c.upper = {100, 100, 100, 100};
    ASSERT_EQ(c.load(model), 0);
    ASSERT_EQ(gopbbman_analyse_relaxation_rows(model), 0);
  }
  int32_t *operators() { return model->nlp_code->lists[1]->aux_operator; }
};

struct Case {
  const char *name;
  std::string types;
  int mode;
  std::vector<double> lb, ub, root_lb, root_ub;
  std::vector<int> flags;
  std::vector<int> priorities;  // empty: none loaded
  std::vector<int> ops;         // operator per variable, empty: none
  int int_option;
  int want_var, want_kind;
  double want_point;
};

TEST_F(GopBranchSelect, RulesChooseTheVariableKindAndPoint) {
  const std::vector<double> wide_lb = {-100, -100, -100, -100}, wide_ub = {100, 100, 100, 100};
  const Case cases[] = {
      {"mode 0 with integers never takes a continuous variable",
       "CIIC",
       0,
       {0, 0, 0, 0},
       {100, 10, 3, 50},
       wide_lb,
       wide_ub,
       {1, 1, 1, 1},
       {},
       {},
       0,
       1,
       0,
       0},
      {"mode 0 takes the widest",
       "CCCC",
       0,
       {0, 0, 0, 0},
       {10, 3, 2, 1},
       wide_lb,
       wide_ub,
       {1, 1, 1, 1},
       {},
       {},
       0,
       0,
       0,
       0},
      {"priority 3 scores four times the width",
       "CCCC",
       0,
       {0, 0, 0, 0},
       {10, 3, 2, 1},
       wide_lb,
       wide_ub,
       {1, 1, 1, 1},
       {0, 3, 0, 0},
       {},
       0,
       1,
       0,
       0},
      {"an undecided IF auxiliary goes first, split at 0",
       "CCCC",
       0,
       {0, 0, -1, 0},
       {100, 100, 2, 100},
       wide_lb,
       wide_ub,
       {1, 1, 1, 1},
       {},
       {0, 0, EP_IF, 0},
       0,
       2,
       kBranchIf,
       0},
      {"a POWER auxiliary across 1 is split at 1",
       "CCCC",
       0,
       {0, 0.5, 0, 0},
       {100, 3, 100, 100},
       wide_lb,
       wide_ub,
       {1, 1, 1, 1},
       {},
       {0, EP_POWER, 0, 0},
       0,
       1,
       kBranchAtPoint,
       1},
      {"a POWER auxiliary across 0 is split at 0",
       "CCCC",
       0,
       {0, -2, 0, 0},
       {100, 3, 100, 100},
       wide_lb,
       wide_ub,
       {1, 1, 1, 1},
       {},
       {0, EP_POWER, 0, 0},
       0,
       1,
       kBranchAtPoint,
       0},
      {"mode -2 splits a root range around 0 at 0",
       "CCCC",
       -2,
       {-5, 0, 0, 0},
       {5, 1, 1, 1},
       {-5, 0, 0, 0},
       {5, 100, 100, 100},
       {1, 1, 1, 1},
       {},
       {},
       0,
       0,
       kBranchAtPoint,
       0},
      {"mode -2 splits a positive root range at its middle",
       "CCCC",
       -2,
       {1, 0, 0, 0},
       {9, 1, 1, 1},
       {1, 0, 0, 0},
       {9, 100, 100, 100},
       {1, 1, 1, 1},
       {},
       {},
       0,
       0,
       kBranchAtPoint,
       5},
      {"mode 2 scales by the root box",
       "CCCC",
       2,
       {0, 0, 0, 0},
       {10, 3, 2, 1},
       {0, 0, 0, 0},
       {1000, 3, 100, 100},
       {1, 1, 1, 1},
       {},
       {},
       0,
       1,
       0,
       0},
      // Mode 3 with a point at every candidate's bound finds no candidate: the relative-width
      // rule names the variable instead of index -1.
      {"mode 3 without a candidate falls back to mode 2",
       "CCCC",
       3,
       {0, 0, 0, 0},
       {10, 3, 2, 1},
       wide_lb,
       wide_ub,
       {1, 1, 1, 1},
       {},
       {},
       1,
       0,
       0,
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load(c.types);
    if (!c.priorities.empty()) {
      std::vector<int> p = c.priorities;
      ASSERT_EQ(ZKloadVarPriorities(model, p.data()), 0);
    }
    for (size_t j = 0; j < c.ops.size(); ++j) operators()[j] = c.ops[j];
    Holder box(4), root(4);
    box.set(c.lb, c.ub);
    root.set(c.root_lb, c.root_ub);
    // The relaxation's point sits at each variable's lower bound.
    const std::vector<double> q = c.lb;
    const GopBranchQuery query{box.list, c.mode, root.list, q.data(), c.flags.data(),
                               model,    model,  q.data(),  0,        c.int_option,
                               0,        1e30};
    int var = -7, kind = 0;
    double point = -99;
    ASSERT_EQ(gopbbman_select_branch(query, &var, &kind, &point), 0);
    EXPECT_EQ(var, c.want_var);
    EXPECT_EQ(kind, c.want_kind);
    if (c.want_kind != 0) {
      EXPECT_DOUBLE_EQ(point, c.want_point);
    }
  }
}

// The row-violation rules score the variables of violated rows; whatever the rule, the chosen
// variable is a branching candidate of the box with room to split.
TEST_F(GopBranchSelect, ViolationRulesChooseAWideCandidate) {
  for (const int mode : {4, 5, 6}) {
    for (const int int_option : {-1, 0, 1}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " int option " + std::to_string(int_option));
      load("CCIC");
      Holder box(4), root(4);
      box.set({0, 0, 0, 5}, {10, 4, 6, 5});
      root.set({-100, -100, -100, -100}, {100, 100, 100, 100});
      const std::vector<int> flags = {1, 1, 0, 0};
      const std::vector<double> y = {9, 3, 2.5, 5};
      const GopBranchQuery query{box.list, mode, root.list,  y.data(), flags.data(), model, model,
                                 y.data(), 1,    int_option, 0,        1e30};
      int var = -7, kind = kNoOp;
      double point = 0;
      ASSERT_EQ(gopbbman_select_branch(query, &var, &kind, &point), 0);
      ASSERT_GE(var, 0);
      ASSERT_LT(var, 3);
      EXPECT_GT(box.list->ub[var], box.list->lb[var]);
    }
  }
}

}  // namespace
