// The external LP solver: a fake solver installed through ZKinstalExternalSolver writes every
// call it receives as one line, so that each modifier can be checked for the slot it reaches and
// the arguments it passes, and for deleting the task when the slot is empty.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "model/external_solver.h"
#include "model/modify.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/test_heap.h"

namespace {

// What the fake solver saw; the model's task points at it.
struct FakeTask {
  // Lines stay in order of arrival; joined() turns them into the one text that a case's expected
  // field is compared with, so a test also checks the order of the calls.
  std::vector<std::string> calls;
  int result = 0;  // what every modification slot returns
};

// The cast holds because the tests attach nothing but the fixture's own FakeTask to a model.
FakeTask *fake(void *task) {
  return static_cast<FakeTask *>(task);
}

// Writes each entry as " index:value" with a leading space, so the result can be put straight
// behind a word: indices 0, 3 with values 0.5, -2 give " 0:0.5 3:-2". A count of 0 gives an empty
// text.
std::string list(int count, const int *idx, const double *values) {
  std::ostringstream out;
  for (int k = 0; k < count; ++k) {
    out << ' ' << idx[k];
    // A null value array leaves out the colon part. That makes a missing array visible in the log:
    // "column 0 2" means row 2 arrived without values, while a passed zero would read "2:0".
    if (values) out << ':' << values[k];
  }
  return out.str();
}

std::string ints(int count, const int *idx) {
  return list(count, idx, nullptr);
}

// Uses the stream's default number format, so whole values appear without a decimal point: 1
// becomes " 1" and -2 becomes " -2". The expected texts depend on this.
std::string doubles(int count, const double *values) {
  std::ostringstream out;
  for (int k = 0; k < count; ++k) out << ' ' << values[k];
  return out.str();
}

// Logs the call and answers with the code the test has chosen, which lets one table serve both for
// accepting changes (0, the default) and for a solver that reports an error.
int record(void *task, const std::string &line) {
  fake(task)->calls.push_back(line);
  return fake(task)->result;
}

// These records are globals because the table slots are plain function pointers, so their lambdas
// can capture nothing, and the release slot is not given a task it could write to.
int deleted_tasks = 0;
int released_tables = 0;
void *released_user_data = nullptr;

// The braces set every slot to null before the assignments. The set_exit slot is not filled here
// and stays null unless a test adds it.
ExternalSolverTable fake_table() {
  ExternalSolverTable t{};
  // The slot gets the address of the user pointer; the pointer itself is kept so that a test can
  // compare it with the one it installed.
  t.release = [](void **user_data) {
    ++released_tables;
    released_user_data = *user_data;
  };
  // Only counts and clears the pointer. The FakeTask is a member of the fixture, so nothing is
  // freed and its log can still be read after the deletion.
  t.delete_task = [](void **task, ExternalSolverTable *) {
    ++deleted_tasks;
    *task = nullptr;
  };
  t.modify_lower = [](SolverModel *, void *task, int n, const int *j, const double *v) {
    return record(task, "lower" + list(n, j, v));
  };
  t.modify_upper = [](SolverModel *, void *task, int n, const int *j, const double *v) {
    return record(task, "upper" + list(n, j, v));
  };
  t.modify_rhs = [](SolverModel *, void *task, int n, const int *i, const double *v) {
    return record(task, "rhs" + list(n, i, v));
  };
  t.modify_column = [](SolverModel *, void *task, int j, int n, const int *i, const double *v) {
    return record(task, "column " + std::to_string(j) + list(n, i, v));
  };
  t.delete_column_entries = [](SolverModel *, void *task, int j, int n, const int *i) {
    return record(task, "delete entries " + std::to_string(j) + list(n, i, nullptr));
  };
  t.modify_objective = [](SolverModel *, void *task, int n, const int *j, const double *v) {
    return record(task, "objective" + list(n, j, v));
  };
  t.modify_obj_constant = [](SolverModel *, void *task, double c) {
    std::ostringstream out;
    out << "constant " << c;
    return record(task, out.str());
  };
  // The type letters are taken by count, not up to a terminator: n = 2 with "GE" writes "GE" after
  // the row indices.
  t.modify_con_types = [](SolverModel *, void *task, int n, const int *i, const char *types) {
    return record(task, "types" + list(n, i, nullptr) + ' ' + std::string(types, n));
  };
  // The array begins holds n + 1 positions, the last being the total number of entries. For one
  // row with begins {0, 2}, begins[1] = 2 entries are read from v and j.
  t.add_constraints = [](SolverModel *, void *task, int n, const char *types, const int *begins,
                         const double *v, const int *j, const double *rhs) {
    return record(task, "add rows " + std::string(types, n) + " [" + ints(n + 1, begins) + " ]" +
                            list(begins[n], j, v) + " rhs" + doubles(n, rhs));
  };
  // Entries are printed as one run of begins[n], and lens is printed separately, so the two ways
  // of giving a column's size can be compared. Lower bounds come before upper bounds with no mark
  // between them: " bounds 1 1" is one of each.
  t.add_variables = [](SolverModel *, void *task, int n, const int *begins, const int *lens,
                       const double *v, const int *i, const double *costs, const double *lo,
                       const double *up) {
    return record(task, "add columns [" + ints(n + 1, begins) + " ] [" + ints(n, lens) + " ]" +
                            list(begins[n], i, v) + " costs" + doubles(n, costs) + " bounds" +
                            doubles(n, lo) + doubles(n, up));
  };
  t.delete_constraints = [](SolverModel *, void *task, int n, const int *i) {
    return record(task, "delete rows" + ints(n, i));
  };
  t.delete_variables = [](SolverModel *, void *task, int n, const int *j) {
    return record(task, "delete columns" + ints(n, j));
  };
  // This slot gets no counts, so the array lengths come from the model: num_cols column statuses
  // before the bar, num_rows row statuses after it.
  t.load_basis = [](SolverModel *model, void *task, const int *cstat, const int *rstat) {
    return record(task,
                  "basis" + ints(model->num_cols, cstat) + " |" + ints(model->num_rows, rstat));
  };
  return t;
}

using Modifier = std::function<int(SolverModel *)>;

// Columns 0 and 3 are not neighbours, so a modifier that passed positions instead of column
// indices would show up in the log. Changing any of these shared constants changes the expected
// texts of several cases.
const int kCols[] = {0, 3};
const int kRows[] = {1, 2};
const double kValues[] = {0.5, -2};
const int kPair[] = {0, 2};  // begins of one new row, column, cone or set of two entries
// Used both as a column index and as the index of the first cone, set or semicontinuous entry that
// a preparing step has added.
const int kFirst[] = {0};
const int kLast[] = {3};
const int kObjectiveRow[] = {-1};
// Serves as right-hand side, cost, bound and coefficient alike, which is why the added column
// reads "costs 1 bounds 1 1".
const double kOne[] = {1};
const int kOnePerColumn[] = {1, 1, 1, 1};

// What a modifier does with the model's task of the external solver.
enum class Task {
  kInformed,  // the slot of the change is called; the task stays
  kDeleted,   // the change is beyond the solver's slots: the task goes with the solver memory
  kKept,      // the change does not touch what the solver holds
};

// The expected text does double duty: it is compared with the log, and its being empty tells the
// tests that the modifier must return 0 instead of the slot's code. It is independent of the task
// field, since a kKept case may still write lines through the bound modifiers.
struct Case {
  const char *expected;  // the lines the fake solver writes, "; " between them
  Task task;
  Modifier call;
  // kInformed: empties the slot the modifier uses, for the task-deleting form.
  void (*empty_slot)(ExternalSolverTable *) = nullptr;
  Modifier prepare = nullptr;  // gives the model the data the modifier works on
};

// The position of an entry matters in one place: AnEmptyDeleteSlotStillDropsTheTask takes the
// right-hand-side case as kCases[2]. A kInformed case must supply empty_slot, because it is called
// there without a null check.
const Case kCases[] = {
    {"lower 0:0.5 3:-2", Task::kInformed,
     [](SolverModel *m) { return ZKmodifyLowerBounds(m, 2, kCols, kValues); },
     [](ExternalSolverTable *t) { t->modify_lower = nullptr; }},
    {"upper 0:0.5 3:-2", Task::kInformed,
     [](SolverModel *m) { return ZKmodifyUpperBounds(m, 2, kCols, kValues); },
     [](ExternalSolverTable *t) { t->modify_upper = nullptr; }},
    {"rhs 1:0.5 2:-2", Task::kInformed,
     [](SolverModel *m) { return ZKmodifyRHS(m, 2, kRows, kValues); },
     [](ExternalSolverTable *t) { t->modify_rhs = nullptr; }},
    {"objective 0:0.5 3:-2", Task::kInformed,
     [](SolverModel *m) { return ZKmodifyObjective(m, 2, kCols, kValues); },
     [](ExternalSolverTable *t) { t->modify_objective = nullptr; }},
    {"constant 7.5", Task::kInformed, [](SolverModel *m) { return ZKmodifyObjConstant(m, 7.5); },
     [](ExternalSolverTable *t) { t->modify_obj_constant = nullptr; }},
    {"types 1 2 GE", Task::kInformed,
     [](SolverModel *m) { return ZKmodifyConstraintType(m, 2, kRows, "GE"); },
     [](ExternalSolverTable *t) { t->modify_con_types = nullptr; }},
    {"column 0 1:0.5 2:-2", Task::kInformed,
     [](SolverModel *m) { return ZKmodifyAj(m, 0, 2, kRows, kValues); },
     [](ExternalSolverTable *t) { t->modify_column = nullptr; }},
    {"delete entries 0 1", Task::kInformed,
     [](SolverModel *m) { return ZKdeleteAj(m, 0, 1, kRows); },
     [](ExternalSolverTable *t) { t->delete_column_entries = nullptr; }},
    {"column 0 2:0.5", Task::kInformed,
     [](SolverModel *m) { return modify_set_coefficient(m, 2, 0, 0.5); },
     [](ExternalSolverTable *t) { t->modify_column = nullptr; }},
    {"add rows L [ 0 2 ] 0:0.5 3:-2 rhs 1", Task::kInformed,
     [](SolverModel *m) {
       // One row of type L is built from the range 0..2 of the shared arrays: 0.5 in column 0 and
       // -2 in column 3, with right-hand side 1.
       return ZKaddConstraints(m, 1, "L", nullptr, kPair, kValues, kCols, kOne);
     },
     [](ExternalSolverTable *t) { t->add_constraints = nullptr; }},
    {"add columns [ 0 2 ] [ 2 ] 1:0.5 2:-2 costs 1 bounds 1 1", Task::kInformed,
     [](SolverModel *m) {
       // The length agrees with the begins {0, 2}: one column of two entries, in rows 1 and 2.
       const int lens[] = {2};
       return ZKaddVariables(m, 1, "C", nullptr, kPair, lens, kValues, kRows, kOne, kOne, kOne);
     },
     [](ExternalSolverTable *t) { t->add_variables = nullptr; }},
    {"delete rows 1 2", Task::kInformed,
     [](SolverModel *m) { return ZKdeleteConstraints(m, 2, kRows); },
     [](ExternalSolverTable *t) { t->delete_constraints = nullptr; }},
    {"delete columns 0 3", Task::kInformed,
     [](SolverModel *m) { return ZKdeleteVariables(m, 2, kCols); },
     [](ExternalSolverTable *t) { t->delete_variables = nullptr; }},
    // Making column 0 (bounds 0..4) binary moves its upper bound through the bound modifier.
    {"upper 0:1", Task::kKept,
     [](SolverModel *m) { return ZKmodifyVariableType(m, 1, kFirst, "B"); }},
    {"", Task::kKept, [](SolverModel *m) { return ZKmodifyVariableType(m, 1, kFirst, "I"); }},
    {"", Task::kKept, [](SolverModel *m) { return ZKaddEmptySpacesAcolumns(m, kOnePerColumn); }},
    {"", Task::kKept,
     [](SolverModel *m) { return ZKsetProbAllocSizes(m, 10, 10, -1, 20, -1, -1); }},
    {"", Task::kDeleted,
     [](SolverModel *m) { return ZKaddQCterms(m, 1, kObjectiveRow, kFirst, kFirst, kOne); }},
    {"", Task::kKept, [](SolverModel *m) { return ZKdeleteQCterms(m, 1, kObjectiveRow); }, nullptr,
     [](SolverModel *m) { return ZKaddQCterms(m, 1, kObjectiveRow, kFirst, kFirst, kOne); }},
    {"", Task::kDeleted,
     [](SolverModel *m) { return ZKaddCones(m, 1, "Q", nullptr, kPair, kCols); }},
    {"", Task::kKept, [](SolverModel *m) { return ZKmodifyCone(m, 'Q', 0, 2, kRows); }, nullptr,
     [](SolverModel *m) { return ZKaddCones(m, 1, "Q", nullptr, kPair, kCols); }},
    {"", Task::kKept, [](SolverModel *m) { return ZKdeleteCones(m, 1, kFirst); }, nullptr,
     [](SolverModel *m) { return ZKaddCones(m, 1, "Q", nullptr, kPair, kCols); }},
    {"", Task::kDeleted,
     [](SolverModel *m) { return ZKaddSETS(m, 1, "\1", nullptr, kPair, kCols); }},
    {"", Task::kKept, [](SolverModel *m) { return ZKmodifySET(m, 1, 0, 2, kRows); }, nullptr,
     [](SolverModel *m) { return ZKaddSETS(m, 1, "\1", nullptr, kPair, kCols); }},
    {"", Task::kKept, [](SolverModel *m) { return ZKdeleteSETS(m, 1, kFirst); }, nullptr,
     [](SolverModel *m) { return ZKaddSETS(m, 1, "\1", nullptr, kPair, kCols); }},
    // Column 3 (bounds -3..inf) becomes semicontinuous: upper bound 1, lower bound 0.
    {"upper 3:1; lower 3:0", Task::kKept,
     [](SolverModel *m) { return ZKmodifySemiContVars(m, 1, kLast, kOne, kOne); }, nullptr,
     [](SolverModel *m) { return ZKloadSemiContData(m, 1, kFirst, kOne, kOne); }},
    {"", Task::kKept, [](SolverModel *m) { return ZKdeleteSemiContVars(m, 1, kFirst); }, nullptr,
     [](SolverModel *m) { return ZKloadSemiContData(m, 1, kFirst, kOne, kOne); }},
    // The new nonlinear entry enters the matrix through the coefficient modifier.
    {"column 0 2", Task::kInformed,
     [](SolverModel *m) { return ZKaddNLPAj(m, 0, 1, kRows + 1, nullptr); },
     [](ExternalSolverTable *t) { t->modify_column = nullptr; }},
    {"", Task::kKept, [](SolverModel *m) { return ZKaddEmptySpacesNLPAcolumns(m, kOnePerColumn); }},
    {"", Task::kDeleted, [](SolverModel *m) { return ZKaddNLPobj(m, 1, kFirst, nullptr); }},
    {"", Task::kDeleted, [](SolverModel *m) { return ZKdeleteNLPobj(m, 1, kFirst); }, nullptr,
     [](SolverModel *m) { return ZKaddNLPobj(m, 1, kFirst, nullptr); }},
};

// No lines give an empty text, which is what the silent cases expect. The separator goes in front
// of each line but the first.
std::string joined(const std::vector<std::string> &lines) {
  std::string all;
  for (const std::string &line : lines) all += (all.empty() ? "" : "; ") + line;
  return all;
}

struct ExternalSolverTest : ModelFixture {
  // The globals outlive a single test, so they are reset here before the small model is loaded.
  void SetUp() override {
    ModelFixture::SetUp();
    deleted_tasks = 0;
    released_tables = 0;
    released_user_data = nullptr;
    ASSERT_EQ(small_lp().load(model), 0);
  }
  // The table goes in before the task is attached, because replacing a table deletes the tasks
  // that models hold. In the other order a second install would drop the task just attached. The
  // function returns void since a failing ASSERT leaves it with a plain return.
  void install(const ExternalSolverTable &table) {
    ASSERT_EQ(ZKinstalExternalSolver(env, &user, &table), 0);
    model->ext_solver_task = &task;
  }
  // A fresh copy of the small model with the data case `c` works on, holding no task yet.
  void reload(const Case &c) {
    // Detached first, so that deleting the old model has no task to pass to the delete slot.
    model->ext_solver_task = nullptr;
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(small_lp().load(model), 0);
    // Preparation runs while the model has no task, so its own changes are neither logged nor able
    // to delete anything.
    if (c.prepare) {
      ASSERT_EQ(c.prepare(model), 0) << c.expected;
    }
    // Cleared last, so that the counts and lines a test sees come from the tested call alone. The
    // answer in task.result is left as it was.
    deleted_tasks = 0;
    task.calls.clear();
  }
  int user = 0;
  FakeTask task;
};

TEST_F(ExternalSolverTest, NoExternalSolverIsInstalledByDefault) {
  EXPECT_EQ(env->ext_solver, nullptr);
  EXPECT_EQ(model->ext_solver_task, nullptr);
}

// Only the environment and the table are required; a null user pointer is accepted, as the
// replacement test below shows.
TEST_F(ExternalSolverTest, InstallerRefusesMissingEnvironmentOrSlots) {
  ExternalSolverTable table = fake_table();
  EXPECT_EQ(ZKinstalExternalSolver(nullptr, nullptr, &table), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKinstalExternalSolver(env, nullptr, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(env->ext_solver, nullptr);
}

TEST_F(ExternalSolverTest, InstallerOutOfMemoryKeepsTheOldTable) {
  install(fake_table());
  ExternalSolverTable *old = env->ext_solver;
  {
    // The refusing heap lives in its own block, so the checks and the teardown run with normal
    // memory again.
    RefusingHeap heap(1);
    ExternalSolverTable other{};
    EXPECT_EQ(ZKinstalExternalSolver(env, nullptr, &other), ZKERR_OUT_OF_MEMORY);
  }
  // Same table pointer and same task: a failed installation must leave the old solver fully in
  // use, with no task deleted on the way.
  EXPECT_EQ(env->ext_solver, old);
  EXPECT_EQ(model->ext_solver_task, &task);
}

// The table belongs to the environment, so one installation serves all cases although reload
// replaces the model each time.
TEST_F(ExternalSolverTest, EveryModifierReachesItsSlotWithItsArguments) {
  install(fake_table());
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.expected);
    reload(c);
    // Attached only after reload. From the second case on task.result is still 2019, and a
    // preparing step that reached the task would return that code and fail.
    model->ext_solver_task = &task;
    task.result = 2019;  // the slot's code becomes the modifier's
    // Silent cases return 0 even though the fake solver is set to answer 2019, which proves that
    // no slot was asked.
    const bool calls_slot = *c.expected != '\0';
    EXPECT_EQ(c.call(model), calls_slot ? 2019 : 0);
    EXPECT_EQ(joined(task.calls), c.expected);
    const bool deleted = c.task == Task::kDeleted;
    EXPECT_EQ(model->ext_solver_task, deleted ? nullptr : &task);
    EXPECT_EQ(deleted_tasks, deleted ? 1 : 0);
  }
}

TEST_F(ExternalSolverTest, AModifierWithAnEmptySlotDeletesTheTask) {
  for (const Case &c : kCases) {
    // Other cases have no slot to empty, so their empty_slot is null and must not be called.
    if (c.task != Task::kInformed) continue;
    SCOPED_TRACE(c.expected);
    reload(c);
    ExternalSolverTable table = fake_table();
    c.empty_slot(&table);
    // From the second round on this replaces a table. The count still starts at 0, since reload
    // left the model without a task for the replacement to delete.
    install(table);
    // A solver that cannot follow the change is no error for the caller: the model is changed, 0
    // is returned and the outdated task goes.
    EXPECT_EQ(c.call(model), 0);
    EXPECT_EQ(deleted_tasks, 1);
    EXPECT_EQ(model->ext_solver_task, nullptr);
    EXPECT_TRUE(task.calls.empty());
  }
}

// Here reload leaves the task null and nothing attaches one, so a full table alone must not cause
// any call.
TEST_F(ExternalSolverTest, ModifiersLeaveAModelWithoutTaskAlone) {
  install(fake_table());
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.expected);
    reload(c);
    EXPECT_EQ(c.call(model), 0);
    EXPECT_EQ(deleted_tasks, 0);
    EXPECT_TRUE(task.calls.empty());
  }
}

TEST_F(ExternalSolverTest, AnEmptyDeleteSlotStillDropsTheTask) {
  ExternalSolverTable table = fake_table();
  table.modify_rhs = nullptr;
  table.delete_task = nullptr;
  install(table);
  // The right-hand-side case needs no preparation, so the model from SetUp serves as it is. With
  // both slots null the pointer must still be cleared.
  EXPECT_EQ(kCases[2].call(model), 0);
  EXPECT_EQ(model->ext_solver_task, nullptr);
}

// The solver's answer comes after the model was changed: a modifier that changes more after the
// call still completes its change before it passes the answer on.
TEST_F(ExternalSolverTest, AnAnswerOfTheSolverLeavesNoChangeHalfDone) {
  install(fake_table());
  task.result = 2019;
  const int both[] = {0, 3};  // bounds 0..4 and -3..inf
  // Column 0 is answered with 2019 first; column 3 must be handled all the same.
  EXPECT_EQ(ZKmodifyVariableType(model, 2, both, "BB"), 2019);
  for (int j : both) {
    EXPECT_EQ(model->var_types[j], 'B') << j;
    EXPECT_EQ(model->lower[j], 0) << j;
    EXPECT_EQ(model->upper[j], 1) << j;
  }
  // Column 0 already has lower bound 0, so only its upper bound moves from 4 to 1. Column 3 needs
  // both, the upper from infinity to 1 and the lower from -3 to 0.
  EXPECT_EQ(joined(task.calls), "upper 0:1; upper 3:1; lower 3:0");

  // The pointer kRows + 1 selects row 2, so this adds one nonlinear entry at row 2 of column 0.
  // Its counters must be updated although the coefficient slot answered with an error.
  EXPECT_EQ(ZKaddNLPAj(model, 0, 1, kRows + 1, nullptr), 2019);
  EXPECT_EQ(model->nlp_col_len[0], 1);
  EXPECT_EQ(model->nlp_nz, 1);
  EXPECT_EQ(model->num_nlp_vars, 1);
}

TEST_F(ExternalSolverTest, AnAcceptedBasisReachesTheTask) {
  install(fake_table());
  // The log shows the status codes as numbers: ZK_BASTYPE_ATLO is -1 and ZK_BASTYPE_FNUL is -3.
  int cstat[] = {ZK_BASTYPE_ATLO, ZK_BASTYPE_FNUL, ZK_BASTYPE_ATLO, ZK_BASTYPE_ATLO};
  int rstat[] = {0, 1, 2, 3};
  task.result = 2019;  // the slot's code becomes the loader's
  EXPECT_EQ(ZKloadBasis(model, cstat, rstat), 2019);
  EXPECT_EQ(joined(task.calls), "basis -1 -3 -1 -1 | 0 1 2 3");

  // A refused basis never reaches it.
  task.calls.clear();
  cstat[1] = ZK_BASTYPE_ATUP;  // x1 has no upper bound
  EXPECT_NE(ZKloadBasis(model, cstat, rstat), 0);
  EXPECT_TRUE(task.calls.empty());
}

TEST_F(ExternalSolverTest, ReplacingTheTableDeletesTasksAndReleasesIt) {
  install(fake_table());
  // All slots of the new table are null, so the deletion and the release counted below can only
  // have gone through the old one.
  ExternalSolverTable other{};
  EXPECT_EQ(ZKinstalExternalSolver(env, nullptr, &other), 0);
  EXPECT_EQ(deleted_tasks, 1);
  EXPECT_EQ(model->ext_solver_task, nullptr);
  EXPECT_EQ(released_tables, 1);
  EXPECT_EQ(released_user_data, &user);
}

// The order of the checks does not matter, but the environment must be created anew at the end.
TEST_F(ExternalSolverTest, DeletingTheEnvironmentReleasesTheTable) {
  install(fake_table());
  EXPECT_EQ(ZKdeleteEnv(&env), 0);
  EXPECT_EQ(deleted_tasks, 1);
  EXPECT_EQ(released_tables, 1);
  EXPECT_EQ(released_user_data, &user);
  int error = 0;
  env = ZKcreateEnv(&error, nullptr);  // for the fixture's teardown
}

// Set by the set_exit slot in the test below, again as globals because the lambda cannot capture.
// SetUp does not reset them.
void *exit_seen_user = nullptr;
ExitCallback exit_seen_routine = nullptr;
void *exit_seen_data = nullptr;

void exit_routine(void *, const char *, int, const char *) {}

TEST_F(ExternalSolverTest, TheEnvironmentsExitRoutineIsHandedOn) {
  int data = 0;
  // The routine is set before the table is installed, so the installer itself has to pass on what
  // the environment already holds.
  ASSERT_EQ(ZKsetEnvExitFunc(env, exit_routine, &data), 0);
  ExternalSolverTable table = fake_table();
  table.set_exit = [](SolverEnv *, void *user, ExitCallback routine, void *d) {
    exit_seen_user = user;
    exit_seen_routine = routine;
    exit_seen_data = d;
    return 0;
  };
  install(table);
  EXPECT_EQ(exit_seen_user, &user);
  EXPECT_EQ(exit_seen_routine, &exit_routine);
  EXPECT_EQ(exit_seen_data, &data);
}

}  // namespace
