// The external LP solver: a fake solver installed through ZKinstalExternalSolver writes every
// call it receives as one line, so that each modifier can be checked for the slot it reaches and
// the arguments it passes, and for deleting the task when the slot is empty.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/external_solver.h"
#include "base/solver_env.h"
#include "base/solver_model.h"
#include "lp_fixture.h"
#include "test_heap.h"

namespace {

// What the fake solver saw; the model's task points at it.
struct FakeTask {
  // Grows by one line per recorded call, so a test that checks a single call clears it first.
  std::vector<std::string> calls;
  int result = 0;  // what every modification slot returns
};

// The cast holds because install() points the model's task at the fixture's FakeTask.
FakeTask *fake(void *task) {
  return static_cast<FakeTask *>(task);
}

// Each entry gets a leading space, so the result can follow a name directly: {0, 3} with {0.5, -2}
// gives " 0:0.5 3:-2". With null values only the indices are written.
std::string list(int count, const int *idx, const double *values) {
  std::ostringstream out;
  for (int k = 0; k < count; ++k) {
    out << ' ' << idx[k];
    if (values) out << ':' << values[k];
  }
  return out.str();
}

int record(void *task, const std::string &line) {
  fake(task)->calls.push_back(line);
  return fake(task)->result;
}

// The table's slots are lambdas without captures, so what they observe has to live in globals;
// SetUp resets these three before each test.
int deleted_tasks = 0;
int released_tables = 0;
void *released_user_data = nullptr;

// Slots not assigned here, such as set_exit, stay null through the value initialization.
ExternalSolverTable fake_table() {
  ExternalSolverTable t{};
  t.release = [](void **user_data) {
    ++released_tables;
    released_user_data = *user_data;
  };
  // The task is a member of the fixture, not a heap object, so deleting it only counts the call
  // and clears the caller's pointer.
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
  // The length n bounds the copy of the types, so no terminating null is needed: rows {1, 2} with
  // "GE" give "types 1 2 GE".
  t.modify_con_types = [](SolverModel *, void *task, int n, const int *i, const char *types) {
    return record(task, "types" + list(n, i, nullptr) + ' ' + std::string(types, n));
  };
  return t;
}

using Modifier = std::function<int(SolverModel *)>;

const int kCols[] = {0, 3};
const int kRows[] = {1, 2};
const double kValues[] = {0.5, -2};

struct Case {
  const char *expected;  // the line the fake solver writes
  // Empties the slot the modifier uses, for the task-deleting form.
  void (*empty_slot)(ExternalSolverTable *);
  Modifier call;
};

// AnEmptyDeleteSlotStillDropsTheTask picks the rhs case by its index 2, so keep that position when
// adding or reordering cases.
const Case kCases[] = {
    {"lower 0:0.5 3:-2", [](ExternalSolverTable *t) { t->modify_lower = nullptr; },
     [](SolverModel *m) { return ZKmodifyLowerBounds(m, 2, kCols, kValues); }},
    {"upper 0:0.5 3:-2", [](ExternalSolverTable *t) { t->modify_upper = nullptr; },
     [](SolverModel *m) { return ZKmodifyUpperBounds(m, 2, kCols, kValues); }},
    {"rhs 1:0.5 2:-2", [](ExternalSolverTable *t) { t->modify_rhs = nullptr; },
     [](SolverModel *m) { return ZKmodifyRHS(m, 2, kRows, kValues); }},
    {"objective 0:0.5 3:-2", [](ExternalSolverTable *t) { t->modify_objective = nullptr; },
     [](SolverModel *m) { return ZKmodifyObjective(m, 2, kCols, kValues); }},
    {"constant 7.5", [](ExternalSolverTable *t) { t->modify_obj_constant = nullptr; },
     [](SolverModel *m) { return ZKmodifyObjConstant(m, 7.5); }},
    {"types 1 2 GE", [](ExternalSolverTable *t) { t->modify_con_types = nullptr; },
     [](SolverModel *m) { return ZKmodifyConstraintType(m, 2, kRows, "GE"); }},
    {"column 0 1:0.5 2:-2", [](ExternalSolverTable *t) { t->modify_column = nullptr; },
     [](SolverModel *m) { return ZKmodifyAj(m, 0, 2, kRows, kValues); }},
    {"delete entries 0 1", [](ExternalSolverTable *t) { t->delete_column_entries = nullptr; },
     [](SolverModel *m) { return ZKdeleteAj(m, 0, 1, kRows); }},
};

struct ExternalSolverTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    deleted_tasks = 0;
    released_tables = 0;
    released_user_data = nullptr;
    ASSERT_EQ(small_lp().load(model), 0);
  }
  // The task is attached after the table is installed, because replacing a table deletes the tasks
  // of the old one. Several tests pass a temporary table, so their later calls work only if the
  // installer keeps its own copy.
  void install(const ExternalSolverTable &table) {
    ASSERT_EQ(ZKinstalExternalSolver(env, &user, &table), 0);
    model->ext_solver_task = &task;
  }
  int user = 0;
  FakeTask task;
};

TEST_F(ExternalSolverTest, NoExternalSolverIsInstalledByDefault) {
  EXPECT_EQ(env->ext_solver, nullptr);
  EXPECT_EQ(model->ext_solver_task, nullptr);
}

TEST_F(ExternalSolverTest, InstallerRefusesMissingEnvironmentOrSlots) {
  ExternalSolverTable table = fake_table();
  EXPECT_EQ(ZKinstalExternalSolver(nullptr, nullptr, &table), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKinstalExternalSolver(env, nullptr, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(env->ext_solver, nullptr);
}

// The old table and the task must both survive, so a failed allocation has to be noticed before
// anything old is torn down.
TEST_F(ExternalSolverTest, InstallerOutOfMemoryKeepsTheOldTable) {
  install(fake_table());
  ExternalSolverTable *old = env->ext_solver;
  {
    // The inner block ends the heap's lifetime before the checks that follow it.
    RefusingHeap heap(1);
    ExternalSolverTable other{};
    EXPECT_EQ(ZKinstalExternalSolver(env, nullptr, &other), ZKERR_OUT_OF_MEMORY);
  }
  EXPECT_EQ(env->ext_solver, old);
  EXPECT_EQ(model->ext_solver_task, &task);
}

TEST_F(ExternalSolverTest, EveryModifierReachesItsSlotWithItsArguments) {
  install(fake_table());
  for (const Case &c : kCases) {
    task.calls.clear();
    // A nonzero value tells a code passed through from the slot apart from a plain 0.
    task.result = 2019;  // the slot's code becomes the modifier's
    EXPECT_EQ(c.call(model), 2019) << c.expected;
    ASSERT_EQ(task.calls.size(), 1u) << c.expected;
    EXPECT_EQ(task.calls[0], c.expected);
    // A nonzero code from the slot does not cost the model its task; only an empty slot does.
    EXPECT_EQ(model->ext_solver_task, &task) << c.expected;
  }
  EXPECT_EQ(deleted_tasks, 0);
}

TEST_F(ExternalSolverTest, AModifierWithAnEmptySlotDeletesTheTask) {
  for (const Case &c : kCases) {
    ExternalSolverTable table = fake_table();
    c.empty_slot(&table);
    // Each round installs again, since the modifier of the round before has dropped the task.
    install(table);
    // Without this reset the second round would count 2 deletions instead of 1.
    deleted_tasks = 0;
    task.calls.clear();
    EXPECT_EQ(c.call(model), 0) << c.expected;
    EXPECT_EQ(deleted_tasks, 1) << c.expected;
    EXPECT_EQ(model->ext_solver_task, nullptr) << c.expected;
    EXPECT_TRUE(task.calls.empty()) << c.expected;
  }
}

// All slots are filled here, so it is the null task alone that keeps the modifiers from calling
// into the table.
TEST_F(ExternalSolverTest, ModifiersLeaveAModelWithoutTaskAlone) {
  install(fake_table());
  model->ext_solver_task = nullptr;
  for (const Case &c : kCases) EXPECT_EQ(c.call(model), 0) << c.expected;
  EXPECT_EQ(deleted_tasks, 0);
}

TEST_F(ExternalSolverTest, AnEmptyDeleteSlotStillDropsTheTask) {
  ExternalSolverTable table = fake_table();
  table.modify_rhs = nullptr;
  table.delete_task = nullptr;
  install(table);
  // This is the rhs case, matching the slot emptied above. The fake's delete_task would normally
  // null the pointer; with that slot empty too, the library has to clear it itself.
  EXPECT_EQ(kCases[2].call(model), 0);
  EXPECT_EQ(model->ext_solver_task, nullptr);
}

TEST_F(ExternalSolverTest, ReplacingTheTableDeletesTasksAndReleasesIt) {
  install(fake_table());
  // The new table has no slots at all, so the counts below can only come from the old table's
  // delete_task and release. The user data released is likewise that of the first installation,
  // not the null given here.
  ExternalSolverTable other{};
  EXPECT_EQ(ZKinstalExternalSolver(env, nullptr, &other), 0);
  EXPECT_EQ(deleted_tasks, 1);
  EXPECT_EQ(model->ext_solver_task, nullptr);
  EXPECT_EQ(released_tables, 1);
  EXPECT_EQ(released_user_data, &user);
}

// The model still holds its task when the environment goes, so the task is deleted along with the
// table's release.
TEST_F(ExternalSolverTest, DeletingTheEnvironmentReleasesTheTable) {
  install(fake_table());
  EXPECT_EQ(ZKdeleteEnv(&env), 0);
  EXPECT_EQ(deleted_tasks, 1);
  EXPECT_EQ(released_tables, 1);
  EXPECT_EQ(released_user_data, &user);
  int error = 0;
  env = ZKcreateEnv(&error, nullptr);  // for the fixture's teardown
}

void *exit_seen_user = nullptr;
ExitCallback exit_seen_routine = nullptr;
void *exit_seen_data = nullptr;

// Only the address of this routine is compared, so its body is empty.
void exit_routine(void *, const char *, int, const char *) {}

TEST_F(ExternalSolverTest, TheEnvironmentsExitRoutineIsHandedOn) {
  int data = 0;
  // The routine is set before the table is installed, so the checks after install() show that
  // installing hands over a routine already in place, together with its data and the table's user
  // pointer.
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
