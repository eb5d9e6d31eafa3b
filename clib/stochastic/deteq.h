// The deterministic equivalents of a stochastic model: the builder (deteq_builder.cpp) and the
// routines of the kinds (deteq_explicit.cpp, deteq_implicit.cpp, deteq_chance.cpp).
#ifndef STOCHASTIC_DETEQ_H
#define STOCHASTIC_DETEQ_H

#include <string>
#include <tuple>
#include <vector>

struct SolverModel;
struct StocData;

// The kinds (StocDeteqType): one copy of each node's columns and rows; one copy of the core
// per scenario tied by non-anticipativity rows; the chance-constrained equivalent.
constexpr int kDeteqImplicit = 0;
constexpr int kDeteqExplicit = 1;
constexpr int kDeteqChance = 2;

// The matrix of an equivalent as it is built: its entries as (column, row, value) in any order,
// the columns' costs, bounds and types, the rows' right-hand sides and types.
struct DeteqMatrix {
  std::vector<std::tuple<int, int, double>> entries;
  std::vector<double> cost, lower, upper, rhs;
  std::string row_types, col_types;
};

// Loads the matrix into the target (sorting its entries into columns), and the column types
// when a column is not continuous.
int spex_deteq_load_matrix(DeteqMatrix *matrix, int sense, double constant, SolverModel *target);

// The row and column names of a model being built, kept only when ZK_IPARAM_STOC_NAMEDATA_LEVEL
// is 3 or more (`wanted`); an entry not given stays empty.
struct DeteqNames {
  bool wanted = false;
  std::vector<std::string> rows, cols;
};

// The deterministic equivalent of `kind` of the record: the one kept from an earlier call, or a
// new one, kept from then on; null with *error set otherwise (a failed build is deleted). The
// model belongs to the owner's environment; the caller may delete it (the record then forgets
// it). *error: 2010 without a record; 2024 for a kind other than 0, 1 and 2; the codes of the
// tree set-up (2330, 2360 among them); 2023 when the progress callback stops the build at its
// start (location 17) or end (19); 2015 when no model can be made; 2029 for a kind or core not
// built yet; the errors of the kind's routine.
SolverModel *spex_build_deteq(StocData *sd, int kind, int *error);
// Gives the implicit equivalent `deteq` of the record the block structure of a two-stage
// decomposition (link type 3): block 0 the nodes of the first stage group, then one block per
// node that begins the second group with the nodes below it (in a two-stage model one per
// scenario). 2009 for three stages or more without a stage aggregation scheme; 2025 for a
// scheme that does not add up to the stages or that makes other than two groups; the codes of
// the block load.
int spex_set_deteq_block_structure(StocData *sd, SolverModel *deteq);
// Loads into the cached implicit equivalent a starting basis made from the wait-and-see
// solves' scenario bases (nothing while the owner's ZK_IPARAM_SOLVER_RESTART is set: 0). A
// failed load only logs. 2309; 2010 without the implicit equivalent; 2009 without scenario
// bases or stage starts; 2015 when the basic statuses cannot be made to number the rows; the
// codes of the tree queries.
int spex_deteq_advanced_basis(StocData *sd);
// `name` followed by `format` (one %d conversion) formatted with index.
std::string spex_deteq_name(const char *name, const char *format, int index);

// The kinds' routines: fill the empty model `target` (made by the builder with the owner's
// settings) from a record whose tree has its node arrays. Errors of the scenario loads and of
// the model loads.
int spex_build_deteqe(StocData *sd, DeteqNames *names, SolverModel *target);
// The explicit kind of a core held as instruction lists (deteq_explicit_code.cpp): one master
// code loaded at once, or with ZK_IPARAM_STOC_ADD_MPI 1 scenario by scenario appended. 2015 for
// a core of several objectives.
int spex_build_deteqe_code(StocData *sd, DeteqNames *names, SolverModel *target);
// 2029 for a core held as instruction lists: its nodes' rows would need the code split by stage.
int spex_build_deteqi(StocData *sd, DeteqNames *names, SolverModel *target);
// 2383 without chance sets. Also gives the record the stages of the equivalent's rows and
// columns for a decomposition (deteqc_row_stages, deteqc_col_stages).
int spex_build_deteqc(StocData *sd, DeteqNames *names, SolverModel *target);
// The chance-constrained kind of a core held as instruction lists (deteq_chance_code.cpp). 2015
// for a core of several objectives.
int spex_build_deteqc_code(StocData *sd, DeteqNames *names, SolverModel *target);

#endif
