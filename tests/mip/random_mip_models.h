// Seeded random small MIPs of every kind the integer solve takes (binaries, general integers with
// negative and huge bounds, equality rows, big-M rows, free columns, semicontinuous and
// semi-integer columns, SOS1 and SOS2 sets, knapsacks, set covers, fixed-charge flows,
// independent blocks, infeasible and unbounded models), their answer by enumeration, and the
// check of a whole ZKsolveMIP run under a setting against that answer on the original model.
// The enumeration walks the integer values in a box that the model's rows imply, the activity
// of each semicontinuous column and the window of each set, and solves the continuous rest of
// each choice as an LP through ZKoptimize; it never asks the integer solve.
#ifndef TESTS_MIP_RANDOM_MIP_MODELS_H
#define TESTS_MIP_RANDOM_MIP_MODELS_H

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/presolve/lp_model.h"
#include "zunka.h"

enum class MipKind {
  kBinary,
  kGeneralInteger,
  kHugeBounds,
  kEquality,
  kBigM,
  kFreeColumns,
  kSemicontinuous,
  kSemiInteger,
  kSos1,
  kSos2,
  kKnapsack,
  kSetCover,
  kFixedCharge,
  kBlocks,
  kInfeasible,
  kUnbounded,
  kIntegerInfeasibleUnboundedRelaxation,
};
inline constexpr int kNumMipKinds = 17;

const char *mip_kind_name(MipKind kind);

struct SemicontColumn {
  int col;
  double lower, upper;  // the column is 0 or lies in [lower, upper]
};

struct SosSet {
  int type;                  // 1 or 2
  std::vector<int> members;  // in the set's order
};

struct RandomMip {
  MipKind kind = MipKind::kBinary;
  DenseLp lp;  // bounds of semicontinuous columns: 0 and their upper bound
  std::vector<SemicontColumn> semicont;
  std::vector<SosSet> sets;
  // Per column, a box of the integer values that holds an optimal point when there is one (the
  // rows imply it where it is tighter than the bounds); the enumeration walks it.
  std::vector<double> box_lower, box_upper;
  // Empty, or an integral direction along which every row and bound holds and the objective
  // falls without end: with a feasible point the model is unbounded.
  std::vector<double> ray;
};

// A model of the kind; `scale` above 1 makes it larger (beyond enumeration from about 3).
RandomMip random_mip(std::mt19937 &gen, MipKind kind, int scale = 1);

// Loads the model with its types, semicontinuous columns and sets; "" or what failed.
std::string load_random_mip(SolverModel *model, const RandomMip &mip);

// The number of choices the enumeration walks.
double enumeration_size(const RandomMip &mip);

enum class MipVerdict { kOptimal, kInfeasible, kUnbounded };

struct MipAnswer {
  MipVerdict verdict = MipVerdict::kInfeasible;
  double objective = 0;  // in the model's sense, for an optimal verdict
  std::string error;     // "" unless the reference could not be found
};

// The answer by enumeration; the LPs are solved in a model of `env`.
MipAnswer enumerated_answer(SolverEnv *env, const RandomMip &mip);

// "" when x holds the rows, bounds, integrality, semicontinuity and sets of the model.
std::string random_mip_point_violation(const RandomMip &mip, const std::vector<double> &x);

struct MipSetting {
  std::string name;
  std::vector<std::pair<int, int>> ints;
  std::vector<std::pair<int, double>> doubles;
};

MipSetting default_mip_setting();
// Every presolve bit, the top and tree cut levels at their highest, a high heuristic level,
// strong branching and every tree presolve step (the bits that switch a step off left out).
MipSetting every_feature_mip_setting();
// A draw over the parameters that steer the search: presolve bits, cut and heuristic levels,
// node selection, branching rule and direction, strong branching, the root and re-solve LP
// methods, tolerances within sane ranges.
MipSetting random_mip_setting(std::mt19937 &gen);
// "303=1022 305=1e-07 ..." as zk_mipcheck takes them (with the i/d prefix).
std::string describe_setting(const MipSetting &setting);

// Solves the model under the setting in a model of `env` and judges the verdict, the objective
// and the point against the answer: "" or what was wrong. A non-empty `mps_path` receives the
// model before the solve, and `mps_path`.settings its parameters; both stay only when the run
// was wrong (or never ended).
std::string solve_and_judge(SolverEnv *env, const RandomMip &mip, const MipAnswer &answer,
                            const MipSetting &setting, const std::string &mps_path = "");

#endif
