// Reading and writing parameter values of models and environments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "model/external_solver.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "simplex/simplex_settings.h"
#include "simplex/simplex_work.h"
#include "zunka.h"

namespace {

// What the integer views give for a limit that is absent or too large for an int.
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// The model copies the environment's parameters when it is created, so a later set on env_ does
// not show in model_. Tests that need the copy create another model after the set.
class ParamAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts at -1 so that a 0 proves the call reported success.
    int rc = -1;
    env_ = ZKcreateEnv(&rc, nullptr);
    ASSERT_EQ(rc, 0);
    model_ = ZKcreateModel(env_, &rc);
    ASSERT_EQ(rc, 0);
  }
  void TearDown() override {
    model_->simplex_work = nullptr;  // some tests pretend the simplex works on the model
    ZKdeleteModel(&model_);
    ZKdeleteEnv(&env_);
  }

  // EXPECT is used because a fatal ASSERT works only in functions returning void. A failed read
  // marks the test as failed and yields 0.
  int model_int(int id) {
    int value = 0;
    EXPECT_EQ(ZKgetModelIntParameter(model_, id, &value), 0) << id;
    return value;
  }
  double model_double(int id) {
    double value = 0;
    EXPECT_EQ(ZKgetModelDouParameter(model_, id, &value), 0) << id;
    return value;
  }
  int env_int(int id) {
    int value = 0;
    EXPECT_EQ(ZKgetEnvIntParameter(env_, id, &value), 0) << id;
    return value;
  }
  double env_double(int id) {
    double value = 0;
    EXPECT_EQ(ZKgetEnvDouParameter(env_, id, &value), 0) << id;
    return value;
  }

  SolverEnv *env_ = nullptr;
  SolverModel *model_ = nullptr;
};

// An empty simplex work record: the parameter sets behave the same while it is present.
SimplexWork simplex_work_stand_in{};

// Three refusals with different codes: a null handle or value pointer, an id used through the
// operation of the other kind, and an id nobody knows.
TEST_F(ParamAccess, RefusesMissingHandlesAndWrongKinds) {
  int i = 0;
  double d = 0;
  EXPECT_EQ(ZKsetModelParameter(nullptr, 41, &i), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsetModelParameter(model_, 41, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetModelParameter(model_, 41, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsetEnvParameter(nullptr, 41, &i), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetEnvParameter(env_, 41, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsetModelIntParameter(nullptr, 41, 1), ZKERR_NULL_POINTER);

  // 22, 30 and 41 are integer ids, 23 and 54 double ones. The wrong kind is reported as out of
  // range, not as an unknown id.
  EXPECT_EQ(ZKsetModelDouParameter(model_, 22, 1.0), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKsetModelIntParameter(model_, 23, 1), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetModelIntParameter(model_, 54, &i), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetModelDouParameter(model_, 30, &d), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKsetEnvDouParameter(env_, 41, 1.0), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetEnvIntParameter(env_, 54, &i), ZKERR_PARAMETER_OUT_OF_RANGE);

  // An unknown id has one code for writing and another for reading, at both levels.
  EXPECT_EQ(ZKsetModelParameter(model_, 9999, &i), ZKERR_PARAMETER_NOT_SETTABLE);
  EXPECT_EQ(ZKgetModelParameter(model_, 9999, &i), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKsetEnvParameter(env_, 9999, &i), ZKERR_PARAMETER_NOT_SETTABLE);
  EXPECT_EQ(ZKgetEnvParameter(env_, 9999, &i), ZKERR_INFO_NOT_AVAILABLE);
}

// The typed environment operations refuse an id of the other kind before they look at the
// handle, and a missing handle only for an id of their own kind.
TEST_F(ParamAccess, TypedEnvironmentOperationsTellTheKindBeforeTheHandle) {
  int i = 0;
  double d = 0;
  // The kind check comes first, so a null handle is not noticed for an id of the other kind; the
  // same null handle with a fitting id gives the null-pointer code further down.
  EXPECT_EQ(ZKsetEnvIntParameter(nullptr, 54, 1), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKsetEnvDouParameter(nullptr, 41, 1.0), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetEnvIntParameter(nullptr, 54, &i), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetEnvDouParameter(nullptr, 41, &d), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKsetEnvIntParameter(nullptr, 41, 1), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsetEnvDouParameter(nullptr, 54, 1e-7), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetEnvIntParameter(nullptr, 41, &i), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetEnvDouParameter(nullptr, 54, &d), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetEnvIntParameter(env_, 41, nullptr), ZKERR_NULL_POINTER);
}

// One case per kind of value rule at model level: the value, the expected code and, when the
// set succeeds, what the same id then reads (refused sets must leave the value unchanged).
struct RuleCase {
  int id;
  // A double for both kinds: it holds every 32-bit int exactly, so the cast back for integer ids
  // loses nothing.
  double value;
  int rc;
  // Either the exact value expected after the set or kUnchanged, which compares with the value
  // read before it.
  double reads;
};

// A marker, not a parameter value: no case may expect to read this number.
constexpr double kUnchanged = -123456.0;

// Reads, sets and reads again. The cases of a table share one model, so the earlier value is taken
// afresh each time: 307 refuses 1.0000001 while it holds the 1 stored by the case before. An
// ASSERT that fails here leaves only this helper, and the caller's loop goes on with the next
// case.
void check_model_rule(SolverModel *model, const RuleCase &c, bool is_int) {
  double before = 0.0, after = 0.0;
  int ib = 0, ia = 0;
  if (is_int) {
    ASSERT_EQ(ZKgetModelIntParameter(model, c.id, &ib), 0) << c.id;
    EXPECT_EQ(ZKsetModelIntParameter(model, c.id, static_cast<int>(c.value)), c.rc)
        << c.id << " = " << c.value;
    ASSERT_EQ(ZKgetModelIntParameter(model, c.id, &ia), 0) << c.id;
    before = ib;
    after = ia;
  } else {
    ASSERT_EQ(ZKgetModelDouParameter(model, c.id, &before), 0) << c.id;
    EXPECT_EQ(ZKsetModelDouParameter(model, c.id, c.value), c.rc) << c.id << " = " << c.value;
    ASSERT_EQ(ZKgetModelDouParameter(model, c.id, &after), 0) << c.id;
  }
  if (c.reads == kUnchanged)
    EXPECT_EQ(after, before) << c.id << " = " << c.value;
  else
    EXPECT_EQ(after, c.reads) << c.id << " = " << c.value;
}

TEST_F(ParamAccess, IntRulesAcceptRefuseAndNormalise) {
  // Ranges are probed at or just past their edges: 33 takes 4 and refuses 8 for a range of 4 to 7.
  // Success does not mean the value was kept as given: 300 turns -5 into -1, 59 turns -3 into 0,
  // and 58 accepts 1 but still reads 0. Id 22 refuses with a code of its own instead of the
  // general out-of-range one.
  const RuleCase cases[] = {
      {25, -5, 0, -5},                                     // any value
      {217, kIntMin, 0, kIntMin},                          // any value
      {32, -1, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // v >= 0
      {32, 0, 0, 0},
      {334, 7, 0, 7},  // v >= 0, stored as a double
      {334, -1, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},
      {229, -2, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // v >= -1
      {229, -1, 0, -1},
      {30, -2, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // v >= -1, as a double
      {30, 500, 0, 500},
      {4076, 0, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // v >= 1
      {225, 1, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},   // v >= 2
      {225, 2, 0, 2},
      {26, 2, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // 0 or 1
      {34, 3, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // 0 to 2
      {29, 3, 0, 3},                                      // 0 to 3
      {327, 4, 0, 4},                                     // 0 to 4 (reported range 0 to 3)
      {327, 5, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},
      {27, 7, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},   // 0 to 6
      {550, 0, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // 1 to 15
      {550, 15, 0, 15},
      {42, 257, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // 1 to 256
      {223, 1, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},   // 2 to 3
      {33, 8, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},    // 4 to 7
      {33, 4, 0, 4},
      {201, 3, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},    // 4 to 10
      {4804, -2, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // -1 to 1
      {31, 3, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},     // -1 to 2
      {4806, 4, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},   // -1 to 3
      {37, 6, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},     // -1 to 5
      {37, -1, 0, -1},
      {4800, 0, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // -1, or 1 and above
      {4800, -2, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},
      {4800, -1, 0, -1},
      {4801, 1, 0, 1},
      {22, 0, ZKERR_BAD_OBJECTIVE_SENSE, kUnchanged},  // 1 or -1
      {22, 2, ZKERR_BAD_OBJECTIVE_SENSE, kUnchanged},
      {22, -1, 0, -1},
      {300, -5, 0, -1},  // any; negative stored as -1
      {316, 12, 0, 12},
      {59, -3, 0, 0},  // any; negative stored as 0
      {58, 1, 0, 0},   // only 0 changes the flag
  };
  for (const RuleCase &c : cases) check_model_rule(model_, c, true);
}

TEST_F(ParamAccess, DoubleRulesAcceptRefuseAndNormalise) {
  // NaN makes every ordered comparison false, so a test such as "refuse when below the bound"
  // would let it through. It needs its own refusal even for id 23, which takes any other value.
  // The unchanged check would notice a stored NaN, since NaN never equals the old value.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Open and closed bounds matter here: 154 refuses exactly 0.01, while 156 accepts exactly
  // 0.0001. Id 345 refuses -2 but turns the accepted -0.5 into -1, and 4900 has a gap: 0 and 1 are
  // refused, -0.5 is kept as it is.
  const RuleCase cases[] = {
      {23, -1e300, 0, -1e300},                              // any value
      {23, nan, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // but never NaN
      {150, 0, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},   // V > 0
      {150, 1e-300, 0, 1e-300},
      {312, -1e-300, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // V >= 0
      {312, 0, 0, 0},
      {4069, 0.99, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},    // V >= 1
      {4070, 9.99e9, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // V >= 1e10
      {4070, 1e10, 0, 1e10},
      {154, 0.01, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // V > 0.01
      {156, 0.0001, 0, 0.0001},                               // V >= 0.0001
      {305, 0.5, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},   // 0 < V < 0.5
      {305, 0, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},
      {305, 0.25, 0, 0.25},
      {153, 0.999999, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // 0 < V < 0.999999
      {206, 1, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},         // 0 < V < 1
      {307, 0, 0, 0},                                             // 0 <= V <= 1
      {307, 1, 0, 1},
      {307, 1.0000001, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},
      {332, 0.995, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // 0 <= V <= 0.99
      {311, 100.5, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // 0 <= V <= 100
      {338, 0, 0, 0},                                          // 0 <= V <= 1e30
      {338, 1e31, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},
      {45, -1.5, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // V >= -1
      {45, 2500.7, 0, 2500.7},
      {345, -0.5, 0, -1},  // V >= -1; negative stored as -1
      {345, -2, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},
      {370, -7, 0, -1},       // any; negative stored as -1
      {4900, -0.5, 0, -0.5},  // V < 0, or 0 < V < 1
      {4900, 0.0, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},
      {4900, 1.0, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},
      {4907, 0.5, 0, 0.5},
      {54, 1e-17, ZKERR_PARAMETER_OUT_OF_RANGE, kUnchanged},  // V >= 1e-16
      {54, 1e-3, 0, 1e-3},                                    // no simplex work: not clamped
  };
  for (const RuleCase &c : cases) check_model_rule(model_, c, false);
}

// Some settings have an integer id and a double id over one stored value: 300 with 370, 30 with
// 45, 334 with 374, 342 with 383 and 52 with 60. A set through either id shows in the other, and
// the integer view has to squeeze a double into an int.
TEST_F(ParamAccess, SharedLimitsReadThroughBothIds) {
  EXPECT_EQ(ZKsetModelIntParameter(model_, 300, -5), 0);
  EXPECT_EQ(model_double(370), -1.0);
  EXPECT_EQ(model_int(300), -1);

  EXPECT_EQ(ZKsetModelDouParameter(model_, 45, -1.0), 0);
  EXPECT_EQ(model_int(30), kIntMax);  // a negative iteration limit reads as "none"
  EXPECT_EQ(ZKsetModelDouParameter(model_, 45, 77.9), 0);
  // The fraction is cut off, not rounded: 77.9 reads as 77.
  EXPECT_EQ(model_int(30), 77);

  EXPECT_EQ(ZKsetModelDouParameter(model_, 374, 2.7), 0);
  EXPECT_EQ(model_int(334), 2);
  // Converting 1e30 straight to int is undefined in C++, so the integer view has to clamp it
  // first.
  EXPECT_EQ(ZKsetModelDouParameter(model_, 370, 1e30), 0);
  EXPECT_EQ(model_int(300), kIntMax);  // held inside the int range
  EXPECT_EQ(ZKsetModelDouParameter(model_, 383, -1.0), 0);
  // Unlike id 30 above, this integer view passes -1 through and does not turn it into the largest
  // int.
  EXPECT_EQ(model_int(342), -1);

  EXPECT_EQ(ZKsetModelIntParameter(model_, 52, -3), 0);
  // The limit is reached through a pointer; any negative value is stored as -1, here from -3.
  EXPECT_EQ(*model_->time_limit, -1.0);
  EXPECT_EQ(ZKsetModelDouParameter(model_, 60, 12.75), 0);
  EXPECT_EQ(model_int(52), 12);
  // Reading through the integer id gave 12, but the stored value keeps its fraction.
  EXPECT_EQ(*model_->time_limit, 12.75);
}

// A cut-off value comes with a flag saying whether there is one. Setting the value raises the
// flag, writing 0 to the flag clears it, and writing 1 succeeds without effect, since a flag
// without a value would mean nothing.
TEST_F(ParamAccess, CutoffValuesRaiseTheirFlags) {
  double d = 0;
  EXPECT_EQ(ZKgetModelDouParameter(model_, 322, &d), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKsetModelIntParameter(model_, 323, 1), 0);
  EXPECT_EQ(model_int(323), 0);
  EXPECT_EQ(ZKsetModelDouParameter(model_, 322, 5.5), 0);
  EXPECT_EQ(model_int(323), 1);
  EXPECT_EQ(model_double(322), 5.5);
  EXPECT_EQ(ZKsetModelIntParameter(model_, 323, 0), 0);
  // With the flag cleared the value is unavailable again, even though 5.5 was set before.
  EXPECT_EQ(ZKgetModelDouParameter(model_, 322, &d), ZKERR_INFO_NOT_AVAILABLE);

  // Ids 58 and 53 form a second pair of flag and value with the same behaviour.
  EXPECT_EQ(model_int(58), 0);
  EXPECT_EQ(ZKsetModelIntParameter(model_, 58, 1), 0);
  EXPECT_EQ(model_int(58), 0);
  EXPECT_EQ(ZKsetModelDouParameter(model_, 53, -40.0), 0);
  EXPECT_EQ(model_int(58), 1);
  EXPECT_EQ(model_double(53), -40.0);
  EXPECT_EQ(ZKsetModelIntParameter(model_, 58, 0), 0);
  EXPECT_EQ(model_int(58), 0);

  // The environment keeps its own flag and value: the model's sets above have not touched them.
  EXPECT_EQ(ZKgetEnvDouParameter(env_, 322, &d), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKsetEnvDouParameter(env_, 322, 9.0), 0);
  EXPECT_EQ(env_int(323), 1);
  EXPECT_EQ(env_double(322), 9.0);
}

// A set stores the accepted tolerance as it is and only reads the caller's value, whether or not
// the simplex works on the model; the simplex holds it inside 1e-11 .. 1e-4 when a run reads it.
TEST_F(ParamAccess, TolerancesAreStoredAsSetAndClampedWhenTheSimplexReadsThem) {
  struct Case {
    int id;
    double value;
    int rc;
    double stored;
    double used;  // by the next simplex run
  };
  // The order counts: the refused 1e-17 expects the 1e-13 left by the third case. What a run uses
  // is the stored value held inside the limits, so 1e-3 becomes 1e-4, 1e-13 becomes 1e-11 and 1e-8
  // passes as it is.
  const Case cases[] = {
      {54, 1e-3, 0, 1e-3, 1e-4},
      {57, 1e-3, 0, 1e-3, 1e-4},
      {54, 1e-13, 0, 1e-13, 1e-11},
      {57, 1e-8, 0, 1e-8, 1e-8},
      {54, 1e-17, ZKERR_PARAMETER_OUT_OF_RANGE, 1e-13, 1e-11},  // refused: unchanged
  };
  // The cast gives both elements one type, which the deduced initializer list requires.
  for (SimplexWork *work : {static_cast<SimplexWork *>(nullptr), &simplex_work_stand_in}) {
    model_->simplex_work = work;
    for (const Case &c : cases) {
      // A copy, because the setter takes a pointer; the check after the call shows that clamping
      // is not written back to the caller.
      double value = c.value;
      EXPECT_EQ(ZKsetModelParameter(model_, c.id, &value), c.rc) << c.id << " " << c.value;
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(model_double(c.id), c.stored) << c.id << " " << c.value;
      // The settings are read anew after every set, since the clamped value exists only in them
      // and not in the model.
      const SimplexSettings settings = simplex_read_settings(model_);
      EXPECT_EQ(c.id == 54 ? settings.feastol : settings.opttol, c.used) << c.id << " " << c.value;
    }
  }
  EXPECT_EQ(ZKsetModelDouParameter(model_, 54, 1e-3), 0);
  EXPECT_EQ(model_double(54), 1e-3);
}

// These ids have a known kind, so the typed operations let them through, but there is no value
// behind them. For 4073 and 4075 the model answers "not supported"; the environment, and the model
// for the double ids 4064 and 4065, answer as for an unknown id.
TEST_F(ParamAccess, IdsKnownOnlyToTheKindLists) {
  int i = 0;
  double d = 0;
  EXPECT_EQ(ZKsetModelIntParameter(model_, 4073, 1), ZKERR_NOT_SUPPORTED);
  EXPECT_EQ(ZKgetModelIntParameter(model_, 4075, &i), ZKERR_NOT_SUPPORTED);
  EXPECT_EQ(ZKsetEnvIntParameter(env_, 4073, 1), ZKERR_PARAMETER_NOT_SETTABLE);
  EXPECT_EQ(ZKgetEnvIntParameter(env_, 4073, &i), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKsetModelDouParameter(model_, 4064, 1.0), ZKERR_PARAMETER_NOT_SETTABLE);
  EXPECT_EQ(ZKgetModelDouParameter(model_, 4065, &d), ZKERR_INFO_NOT_AVAILABLE);
}

TEST_F(ParamAccess, VersionNumbersAreReadOnly) {
  const int expected[] = {6, 1, 1, 522};
  for (int k = 0; k < 4; ++k) {
    // The four version ids follow one another, starting at the major number.
    const int id = ZK_IPARAM_VER_MAJOR + k;
    EXPECT_EQ(model_int(id), expected[k]);
    EXPECT_EQ(env_int(id), expected[k]);
    EXPECT_EQ(ZKsetModelIntParameter(model_, id, 7), ZKERR_PARAMETER_NOT_SETTABLE);
    EXPECT_EQ(ZKsetEnvIntParameter(env_, id, 7), ZKERR_PARAMETER_NOT_SETTABLE);
  }
}

TEST_F(ParamAccess, EnvironmentOnlyParameters) {
  // The defaults are read before the sets below change them.
  EXPECT_EQ(env_int(701), 5);
  EXPECT_EQ(env_double(702), -1e30);
  EXPECT_EQ(env_int(703), -1);
  EXPECT_EQ(env_double(704), 1e-6);
  EXPECT_EQ(env_int(705), 0);
  EXPECT_EQ(env_int(706), 100);
  EXPECT_EQ(env_double(707), 1e-7);
  int i = 0;
  // Asked of a model, these ids are simply unknown.
  EXPECT_EQ(ZKgetModelIntParameter(model_, 701, &i), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKsetModelIntParameter(model_, 701, 1), ZKERR_PARAMETER_NOT_SETTABLE);

  struct Case {
    int id;
    double value;
    int rc;
  };
  // Limits are tested from both sides: 702 takes -1e30 itself but not -2e30, and 704 takes 0 but
  // not 1.
  const Case cases[] = {
      {701, -1, ZKERR_PARAMETER_OUT_OF_RANGE},    {701, 0, 0},
      {702, -2e30, ZKERR_PARAMETER_OUT_OF_RANGE}, {702, -1e30, 0},
      {703, 2, ZKERR_PARAMETER_OUT_OF_RANGE},     {703, 1, 0},
      {704, 1.0, ZKERR_PARAMETER_OUT_OF_RANGE},   {704, 0.0, 0},
      {705, -1, ZKERR_PARAMETER_OUT_OF_RANGE},    {706, -1, ZKERR_PARAMETER_OUT_OF_RANGE},
      {707, 0.0, ZKERR_PARAMETER_OUT_OF_RANGE},   {707, 1e-9, 0},
  };
  for (const Case &c : cases) {
    // The operation must fit the id. The wrong kind also returns the out-of-range code, so a
    // refusal expected for a bad value would pass for the wrong reason.
    const bool is_int = c.id == 701 || c.id == 703 || c.id == 705 || c.id == 706;
    const int rc = is_int ? ZKsetEnvIntParameter(env_, c.id, static_cast<int>(c.value))
                          : ZKsetEnvDouParameter(env_, c.id, c.value);
    EXPECT_EQ(rc, c.rc) << c.id << " = " << c.value;
  }
  // The refused 0.0 came before the accepted 1e-9, which is what remains.
  EXPECT_EQ(env_double(707), 1e-9);
}

TEST_F(ParamAccess, EnvironmentRulesThatDiffer) {
  // A model refuses -1.5 for this id, because its lower limit is -1.
  EXPECT_EQ(ZKsetEnvDouParameter(env_, 45, -1.5), 0);  // V > -2 here
  EXPECT_EQ(ZKsetEnvDouParameter(env_, 45, -2.0), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKsetEnvIntParameter(env_, 30, -2), ZKERR_PARAMETER_OUT_OF_RANGE);
  // The environment accepts 0 for this tolerance, while a model wants at least 1e-16.
  EXPECT_EQ(ZKsetEnvDouParameter(env_, 54, 0.0), 0);
  EXPECT_EQ(ZKsetEnvDouParameter(env_, 54, 1e-3), 0);
  EXPECT_EQ(env_double(54), 1e-3);
  EXPECT_EQ(ZKsetEnvIntParameter(env_, 55, 2), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKsetModelIntParameter(model_, 55, 2), 0);
  // Both ends are excluded here; a model includes 0.
  EXPECT_EQ(ZKsetEnvDouParameter(env_, 338, 0.0), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKsetEnvDouParameter(env_, 338, 1e30), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKsetModelDouParameter(model_, 338, 0.0), 0);
  EXPECT_EQ(ZKsetEnvIntParameter(env_, 60, 0), ZKERR_PARAMETER_OUT_OF_RANGE);  // a double id

  // The same -1 reads differently by level: the environment's integer view reports the largest
  // int, the model's gives -1 back.
  EXPECT_EQ(ZKsetEnvIntParameter(env_, 229, -1), 0);
  EXPECT_EQ(env_int(229), kIntMax);
  EXPECT_EQ(ZKsetModelIntParameter(model_, 229, -1), 0);
  EXPECT_EQ(model_int(229), -1);

  // Negative time limits become -1 as in a model, and 52 and 60 share one value here too.
  EXPECT_EQ(ZKsetEnvDouParameter(env_, 60, -4.0), 0);
  EXPECT_EQ(*env_->time_limit, -1.0);
  EXPECT_EQ(ZKsetEnvIntParameter(env_, 52, 30), 0);
  EXPECT_EQ(env_double(60), 30.0);
}

TEST_F(ParamAccess, ModelOnlyIdsAreUnknownToTheEnvironment) {
  int i = 0;
  // The typed operations recognise the kind of these ids, so the refusal comes from the id having
  // no environment value, not from a kind mismatch.
  for (int id : {22, 27, 38, 39, 42, 43, 222, 550, 551, 590, 4072, 4074, 4080}) {
    EXPECT_EQ(ZKsetEnvIntParameter(env_, id, 1), ZKERR_PARAMETER_NOT_SETTABLE) << id;
    EXPECT_EQ(ZKgetEnvIntParameter(env_, id, &i), ZKERR_INFO_NOT_AVAILABLE) << id;
  }
  double d = 0;
  for (int id : {24, 53, 380, 4060, 4071}) {
    EXPECT_EQ(ZKsetEnvDouParameter(env_, id, 1e10), ZKERR_PARAMETER_NOT_SETTABLE) << id;
    EXPECT_EQ(ZKgetEnvDouParameter(env_, id, &d), ZKERR_INFO_NOT_AVAILABLE) << id;
  }
}

// The ids from 600 upward mostly live in a separate record that a model starts without. The first
// typed access through the model creates it, even a mere read.
TEST_F(ParamAccess, StochasticIdsGoToTheStochasticData) {
  int i = 0;
  double d = 0;
  // The environment's typed setter does not count 600 among its integer ids, so it answers out of
  // range, where the model-only ids above get "not settable".
  EXPECT_EQ(ZKsetEnvIntParameter(env_, 600, 1), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKsetModelParameter(model_, 600, &i), ZKERR_PARAMETER_NOT_SETTABLE);
  EXPECT_EQ(ZKgetModelParameter(model_, 600, &i), ZKERR_INFO_NOT_AVAILABLE);
  // The refused calls so far must not have created the record.
  EXPECT_EQ(model_->stoc_data, nullptr);

  EXPECT_EQ(model_int(613), 40000);  // made on first use, with its defaults
  EXPECT_NE(model_->stoc_data, nullptr);
  EXPECT_EQ(model_double(641), 1e7);
  EXPECT_EQ(ZKsetModelIntParameter(model_, 600, 12), 0);
  EXPECT_EQ(model_int(600), 12);
  EXPECT_EQ(ZKsetModelDouParameter(model_, 641, 2.5), 0);
  EXPECT_EQ(model_double(641), 2.5);
  // Kinds are checked for these ids as well: 641 is a double and 600 an integer.
  EXPECT_EQ(ZKsetModelIntParameter(model_, 641, 1), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetModelDouParameter(model_, 600, &d), ZKERR_PARAMETER_OUT_OF_RANGE);

  // One set shows through two ids, 43 and 642.
  EXPECT_EQ(ZKsetModelIntParameter(model_, 43, 3), 0);  // the name-data level follows
  EXPECT_EQ(model_int(43), 3);
  EXPECT_EQ(model_int(642), 3);
  EXPECT_EQ(ZKsetModelIntParameter(model_, 619, 6), 0);  // lives in the LP block
  EXPECT_EQ(model_int(619), 6);
}

TEST_F(ParamAccess, EnvironmentAndModelValuesStayApart) {
  // Read first, so that the test does not depend on the default.
  const int before = model_int(41);
  EXPECT_EQ(ZKsetEnvIntParameter(env_, 41, before + 3), 0);
  EXPECT_EQ(model_int(41), before);
  int rc = -1;
  SolverModel *later = ZKcreateModel(env_, &rc);
  ASSERT_EQ(rc, 0);
  int value = 0;
  EXPECT_EQ(ZKgetModelIntParameter(later, 41, &value), 0);
  EXPECT_EQ(value, before + 3);
  // The other direction: a set on the model does not flow back to the environment it was created
  // from.
  EXPECT_EQ(ZKsetModelIntParameter(later, 41, 1), 0);
  EXPECT_EQ(env_int(41), before + 3);
  ZKdeleteModel(&later);
}

TEST_F(ParamAccess, DerivedWorkingModelFollowsSets) {
  int rc = -1;
  SolverModel *child = ZKcreateModel(env_, &rc);
  ASSERT_EQ(rc, 0);
  // Attached by hand, as if the model had derived it; from here model_ owns it, and the test must
  // not delete it.
  model_->child_model = child;
  EXPECT_EQ(ZKsetModelIntParameter(model_, 41, 4), 0);
  int value = 0;
  EXPECT_EQ(ZKgetModelIntParameter(child, 41, &value), 0);
  EXPECT_EQ(value, 4);
  // The value is judged before it is passed on, so a refused one does not reach the child either.
  EXPECT_EQ(ZKsetModelIntParameter(model_, 41, -4), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetModelIntParameter(child, 41, &value), 0);
  EXPECT_EQ(value, 4);

  // A new objective sense releases the solver work, the derived model with it.
  EXPECT_EQ(ZKsetModelIntParameter(model_, 22, 1), 0);
  // A fresh model already has sense 1, so setting 1 again is no change and the child stays.
  EXPECT_EQ(model_->child_model, child);
  EXPECT_EQ(ZKsetModelIntParameter(model_, 22, -1), 0);
  // The child has been released, so the local pointer child must not be used after this.
  EXPECT_EQ(model_->child_model, nullptr);
  EXPECT_EQ(model_->obj_sense, -1);
}

// An external LP solver that records the settings it is handed.
struct ForwardLog {
  int calls = 0;
  int id = 0;
  double value = 0;
};
// Global, so the test resets it before its first set.
ForwardLog forward_log;

int record_int(SolverModel *, void *, int id, int value) {
  ++forward_log.calls;
  forward_log.id = id;
  forward_log.value = value;
  return 0;
}
int record_double(SolverModel *, void *, int id, double value) {
  ++forward_log.calls;
  forward_log.id = id;
  forward_log.value = value;
  return 0;
}
// Clears only the handle: the task in the test is the address of a static int, which must not be
// freed.
void forget_task(void **task, ExternalSolverTable *) {
  *task = nullptr;
}

TEST_F(ParamAccess, ExternalSolverHearsAcceptedSettings) {
  // Zeroed memory leaves the hooks that are not set below null. It comes from calloc because
  // ownership passes to the environment.
  auto *table = static_cast<ExternalSolverTable *>(std::calloc(1, sizeof(ExternalSolverTable)));
  table->set_int_param = record_int;
  table->set_dou_param = record_double;
  table->delete_task = forget_task;
  env_->ext_solver = table;  // the environment frees it
  // Only the non-null address matters. It is static because TearDown deletes the model after the
  // test body has ended, when a local would be gone.
  static int task;
  model_->ext_solver_task = &task;
  forward_log = {};

  EXPECT_EQ(ZKsetModelIntParameter(model_, 41, 2), 0);
  EXPECT_EQ(forward_log.calls, 1);
  EXPECT_EQ(forward_log.id, 41);
  EXPECT_EQ(forward_log.value, 2);
  // The double hook gets the accepted value unchanged; the count rises from 1 to 2.
  EXPECT_EQ(ZKsetModelDouParameter(model_, 57, 1e-6), 0);
  EXPECT_EQ(forward_log.calls, 2);
  EXPECT_EQ(forward_log.value, 1e-6);

  // A refused value never reaches the external task, and other settings are not its business.
  EXPECT_EQ(ZKsetModelIntParameter(model_, 41, -1), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKsetModelIntParameter(model_, 22, 0), ZKERR_BAD_OBJECTIVE_SENSE);
  // Accepted by the model but not forwarded; neither is the environment set on the next line, so
  // the count stays at 2.
  EXPECT_EQ(ZKsetModelIntParameter(model_, 42, 30), 0);
  EXPECT_EQ(ZKsetEnvIntParameter(env_, 41, 1), 0);
  EXPECT_EQ(forward_log.calls, 2);
}

}  // namespace
