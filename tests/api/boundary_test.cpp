// The C interface's error path: every export answers a code for a handle that is not a live
// one of its kind, an exception thrown inside an export becomes a code, and ZK_CALL passes a
// failed call's code upward with its origin reported in debug builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "tests/support/diag_capture.h"
#include "model/handle_check.h"
#include "model/model_free.h"
#include "tests/support/lp_fixture.h"
#include "zunka.h"

namespace {

// A table of export calls is run first with null handles and then with the handles of
// ForeignHandles; the answer for null is the expected one, so the table needs no codes of its own.
// Other tests throw from a progress callback during ZKoptimize, or call zk_boundary directly, to
// see what becomes of an exception. The last test sends three steps through ZK_CALL and reads from
// step_log how far the chain got.
constexpr int kPrimalSimplex = 2;

// One export called with a model handle and an environment handle (each uses the one it takes).
struct ExportCall {
  // Printed when a comparison fails, since the loop over the table otherwise gives no hint which
  // export was called.
  const char *name;
  std::function<int(SolverModel *, SolverEnv *)> call;
  bool either_kind = false;  // an untyped handle: a live environment or model is accepted
};

// Lets exports that return a new model fit into a table of calls that answer an int. A model that
// does come back is deleted here, so it does not outlive the call.
int created_or_code(SolverModel *created, int error) {
  if (created) ZKdeleteModel(&created);
  return created ? -1 : error;
}

// At least one export of every source file whose exports take a handle.
const std::vector<ExportCall> &export_calls() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid. The output variables of an entry are locals of its lambda; they give the export
  // somewhere to write and are dropped once the code is returned.
  static const std::vector<ExportCall> calls = {
      {"ZKaddConstraints",
       [](SolverModel *m, SolverEnv *) {
         // The other arguments are the same whichever handle is passed, so a different answer can
         // come from the handle alone. A new entry must keep to this, or the comparison with the
         // null handle loses its meaning.
         return ZKaddConstraints(m, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
       }},
      {"ZKdeleteConstraints",
       [](SolverModel *m, SolverEnv *) { return ZKdeleteConstraints(m, 1, nullptr); }},
      {"ZKgetSolutionInfo",
       [](SolverModel *m, SolverEnv *) {
         return ZKgetSolutionInfo(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr);
       }},
      {"ZKgetQuickbackInfo",
       [](SolverModel *m, SolverEnv *) {
         double value = 0.0;
         return ZKgetQuickbackInfo(m, 0, ZK_DINFO_POBJ, &value);
       }},
      {"ZKgetIntParameterRange",
       [](SolverModel *m, SolverEnv *) {
         int lo = 0, hi = 0;
         // The entry is marked true for either_kind: given a live environment in place of a model,
         // this export may succeed, so that pairing is left out of the comparison.
         return ZKgetIntParameterRange(m, ZK_IPARAM_SPLEX_DPRICING, &lo, &hi);
       },
       true},
      {"ZKgetParamDescription",
       [](SolverModel *, SolverEnv *e) {
         char text[256] = {};
         return ZKgetParamDescription(e, ZK_IPARAM_ALLOW_CNTRLBREAK, text);
       },
       true},
      {"ZKdeleteEnv",
       [](SolverModel *, SolverEnv *e) {
         // The export takes the address of a handle, so it gets that of a local copy; whatever it
         // does to the pointer does not reach the caller's variable.
         SolverEnv *handle = e;
         return ZKdeleteEnv(&handle);
       }},
      {"ZKreadBasis", [](SolverModel *m, SolverEnv *) { return ZKreadBasis(m, "none.bas", 1); }},
      {"ZKloadBasis",
       [](SolverModel *m, SolverEnv *) {
         // One array serves both arguments, because the test compares the returned code and not
         // the basis.
         int status[1] = {0};
         return ZKloadBasis(m, status, status);
       }},
      {"ZKfindBlockStructure",
       [](SolverModel *m, SolverEnv *) { return ZKfindBlockStructure(m, 2, 0); }},
      {"ZKgetCallbackInfo",
       [](SolverModel *m, SolverEnv *) {
         double value = 0.0;
         return ZKgetCallbackInfo(m, 0, ZK_DINFO_POBJ, &value);
       }},
      {"ZKgetDualModel", [](SolverModel *m, SolverEnv *) { return ZKgetDualModel(m, m); }},
      {"ZKoptimize",
       [](SolverModel *m, SolverEnv *) {
         int status = 0;
         return ZKoptimize(m, kPrimalSimplex, &status);
       }},
      {"ZKreadMPSFileFR",
       [](SolverModel *m, SolverEnv *) { return ZKreadMPSFileFR(m, "none.mps", 0, 0, 0); }},
      {"ZKwriteMPSFile",
       [](SolverModel *m, SolverEnv *) { return ZKwriteMPSFile(m, "none.mps", 0); }},
      {"ZKgetMIPDualSolution",
       [](SolverModel *m, SolverEnv *) {
         double y[1] = {0.0};
         return ZKgetMIPDualSolution(m, y);
       }},
      {"ZKloadBlockStructure",
       [](SolverModel *m, SolverEnv *) {
         int block[1] = {0};
         return ZKloadBlockStructure(m, 1, block, block, 0);
       }},
      {"ZKsetCallback",
       [](SolverModel *m, SolverEnv *) { return ZKsetCallback(m, nullptr, nullptr); }},
      {"ZKgetErrorMessage",
       [](SolverModel *, SolverEnv *e) {
         char text[256] = {};
         return ZKgetErrorMessage(e, ZKERR_OUT_OF_MEMORY, text);
       }},
      {"ZKinstalExternalSolver",
       [](SolverModel *, SolverEnv *e) { return ZKinstalExternalSolver(e, nullptr, nullptr); }},
      {"ZKgetFormattedInfo",
       [](SolverModel *m, SolverEnv *) {
         return ZKgetFormattedInfo(m, "none.txt", nullptr, nullptr, 0);
       }},
      {"ZKdoBTRAN",
       [](SolverModel *m, SolverEnv *) {
         int count = 0, index[1] = {0};
         double value[1] = {0.0};
         return ZKdoBTRAN(m, &count, index, value, &count, index, value);
       }},
      {"ZKdoPivotOut", [](SolverModel *m, SolverEnv *) { return ZKdoPivotOut(m, nullptr, 0); }},
      {"ZKgetObjectiveRanges",
       [](SolverModel *m, SolverEnv *) {
         double down[1] = {0.0}, up[1] = {0.0};
         return ZKgetObjectiveRanges(m, down, up);
       }},
      {"ZKgetNLPRanges",
       [](SolverModel *m, SolverEnv *) {
         return ZKgetNLPRanges(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
       }},
      {"ZKgetExtremeRay",
       [](SolverModel *m, SolverEnv *) {
         return ZKgetExtremeRay(m, nullptr, nullptr, nullptr);
       }},
      {"ZKsetModelIntParameter",
       [](SolverModel *m, SolverEnv *) {
         return ZKsetModelIntParameter(m, ZK_IPARAM_SPLEX_DPRICING, 1);
       }},
      {"ZKgetModelDouParameter",
       [](SolverModel *m, SolverEnv *) {
         double value = 0.0;
         return ZKgetModelDouParameter(m, ZK_DPARAM_SOLVER_FEASTOL, &value);
       }},
      {"ZKsetEnvDouParameter",
       [](SolverModel *, SolverEnv *e) {
         return ZKsetEnvDouParameter(e, ZK_DPARAM_SOLVER_FEASTOL, 1e-7);
       }},
      {"ZKgetEnvIntParameter",
       [](SolverModel *, SolverEnv *e) {
         int value = 0;
         return ZKgetEnvIntParameter(e, ZK_IPARAM_SPLEX_DPRICING, &value);
       }},
      {"ZKgetInfo",
       [](SolverModel *m, SolverEnv *) {
         double value = 0.0;
         return ZKgetInfo(m, ZK_DINFO_POBJ, &value);
       }},
      {"ZKsetJavaHandle",
       [](SolverModel *, SolverEnv *e) {
         void *handle = nullptr;
         return ZKsetJavaHandle(e, 0, 0, &handle);
       }},
      {"ZKloadConeData",
       [](SolverModel *m, SolverEnv *) {
         return ZKloadConeData(m, 1, nullptr, nullptr, nullptr);
       }},
      {"ZKloadLPData", [](SolverModel *m, SolverEnv *) { return small_lp().load(m); }},
      {"ZKloadNLPData",
       [](SolverModel *m, SolverEnv *) {
         return ZKloadNLPData(m, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
       }},
      {"ZKloadQCData",
       [](SolverModel *m, SolverEnv *) {
         return ZKloadQCData(m, 1, nullptr, nullptr, nullptr, nullptr);
       }},
      {"ZKloadSETSData",
       [](SolverModel *m, SolverEnv *) {
         return ZKloadSETSData(m, 1, nullptr, nullptr, nullptr, nullptr);
       }},
      {"ZKsetModelLogfunc",
       [](SolverModel *m, SolverEnv *) { return ZKsetModelLogfunc(m, nullptr, nullptr); }},
      {"ZKcreateModel",
       [](SolverModel *, SolverEnv *e) {
         int error = 0;
         return created_or_code(ZKcreateModel(e, &error), error);
       }},
      {"ZKcompressModel", [](SolverModel *m, SolverEnv *) { return ZKcompressModel(m); }},
      {"ZKcopyModel",
       [](SolverModel *m, SolverEnv *) {
         int error = 0;
         return created_or_code(ZKcopyModel(m, &error), error);
       }},
      {"ZKcopyPermutedModel",
       [](SolverModel *m, SolverEnv *) {
         int error = 0;
         return created_or_code(ZKcopyPermutedModel(m, 0, nullptr, nullptr, &error, nullptr),
                                error);
       }},
      {"ZKfreeSolverMemory",
       [](SolverModel *m, SolverEnv *) {
         // No answer of the export is used, so this entry yields 0 for every handle and the
         // comparison cannot fail. What it exercises is that the call returns, and that the
         // cleared record still holds zeros when the test checks it after the loop.
         ZKfreeSolverMemory(m);
         return 0;
       }},
      {"ZKdeleteModel",
       [](SolverModel *m, SolverEnv *) {
         // As with ZKdeleteEnv, the address passed is that of a local copy. For the handle of the
         // other kind this matters: the pointer is the fixture's live environment, which must
         // survive the call.
         SolverModel *handle = m;
         return ZKdeleteModel(&handle);
       }},
      {"ZKaddEmptySpacesAcolumns",
       [](SolverModel *m, SolverEnv *) { return ZKaddEmptySpacesAcolumns(m, nullptr); }},
      {"ZKmodifyLowerBounds",
       [](SolverModel *m, SolverEnv *) { return ZKmodifyLowerBounds(m, 1, nullptr, nullptr); }},
      {"ZKmodifyAj",
       [](SolverModel *m, SolverEnv *) { return ZKmodifyAj(m, 0, 1, nullptr, nullptr); }},
      {"ZKaddCones",
       [](SolverModel *m, SolverEnv *) {
         return ZKaddCones(m, 1, nullptr, nullptr, nullptr, nullptr);
       }},
      {"ZKaddNLPAj",
       [](SolverModel *m, SolverEnv *) { return ZKaddNLPAj(m, 0, 1, nullptr, nullptr); }},
      {"ZKmodifyObjective",
       [](SolverModel *m, SolverEnv *) { return ZKmodifyObjective(m, 1, nullptr, nullptr); }},
      {"ZKaddQCterms",
       [](SolverModel *m, SolverEnv *) {
         return ZKaddQCterms(m, 1, nullptr, nullptr, nullptr, nullptr);
       }},
      {"ZKmodifyRHS",
       [](SolverModel *m, SolverEnv *) { return ZKmodifyRHS(m, 1, nullptr, nullptr); }},
      {"ZKmodifySemiContVars",
       [](SolverModel *m, SolverEnv *) {
         return ZKmodifySemiContVars(m, 1, nullptr, nullptr, nullptr);
       }},
      {"ZKaddSETS",
       [](SolverModel *m, SolverEnv *) {
         return ZKaddSETS(m, 1, nullptr, nullptr, nullptr, nullptr);
       }},
      {"ZKdeleteCones",
       [](SolverModel *m, SolverEnv *) { return ZKdeleteCones(m, 1, nullptr); }},
      {"ZKreadModelParameter",
       [](SolverModel *m, SolverEnv *) { return ZKreadModelParameter(m, "none.par"); }},
      {"ZKreadEnvParameter",
       [](SolverModel *, SolverEnv *e) { return ZKreadEnvParameter(e, "none.par"); }},
      {"ZKgetLPData",
       [](SolverModel *m, SolverEnv *) {
         return ZKgetLPData(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr);
       }},
      {"ZKgetModelEnv",
       [](SolverModel *m, SolverEnv *) {
         SolverEnv *env = nullptr;
         return ZKgetModelEnv(m, &env);
       }},
      {"ZKgetVariableNamej",
       [](SolverModel *m, SolverEnv *) {
         char name[256] = {};
         return ZKgetVariableNamej(m, 0, name);
       }},
      {"ZKgetNLPData",
       [](SolverModel *m, SolverEnv *) {
         return ZKgetNLPData(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr);
       }},
      {"ZKgetPrimalSolution",
       [](SolverModel *m, SolverEnv *) {
         double x[4] = {};
         return ZKgetPrimalSolution(m, x);
       }},
      {"ZKgetQCData",
       [](SolverModel *m, SolverEnv *) {
         return ZKgetQCData(m, nullptr, nullptr, nullptr, nullptr);
       }},
      {"ZKgetRangeData",
       [](SolverModel *m, SolverEnv *) {
         double ranges[4] = {};
         return ZKgetRangeData(m, ranges);
       }},
      {"ZKloadVarStartPoint",
       [](SolverModel *m, SolverEnv *) {
         double x[4] = {};
         return ZKloadVarStartPoint(m, x);
       }},
      {"ZKloadStringData",
       [](SolverModel *m, SolverEnv *) {
         // A writable array rather than a literal, since the export takes pointers to non-const
         // char.
         char text[] = "a";
         char *texts[] = {text};
         return ZKloadStringData(m, 1, texts);
       }},
      {"ZKloadVarPriorities",
       [](SolverModel *m, SolverEnv *) { return ZKloadVarPriorities(m, nullptr); }},
      {"ZKaddInstruct",
       [](SolverModel *m, SolverEnv *) {
         return ZKaddInstruct(m, 0, 1, 1, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr);
       }},
      {"ZKcalcObjFunc",
       [](SolverModel *m, SolverEnv *) {
         const double x[4] = {};
         double value = 0.0;
         return ZKcalcObjFunc(m, x, &value);
       }},
      {"ZKloadNLPCode",
       [](SolverModel *m, SolverEnv *) {
         return ZKloadNLPCode(m, 0, 1, 1, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr);
       }},
      {"ZKloadData2Inst", [](SolverModel *m, SolverEnv *) { return ZKloadData2Inst(m); }},
      {"ZKsetFuncalc",
       [](SolverModel *m, SolverEnv *) { return ZKsetFuncalc(m, nullptr, nullptr); }},
      {"ZKgetInstruct",
       [](SolverModel *m, SolverEnv *) {
         return ZKgetInstruct(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr);
       }},
      {"ZKloadLPInstRowWise",
       [](SolverModel *m, SolverEnv *) {
         return ZKloadLPInstRowWise(m, 1, 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr);
       }},
      {"ZKloadModelStatus",
       [](SolverModel *m, SolverEnv *) {
         int status = 0, error = 0;
         return ZKloadModelStatus(m, &status, &error);
       }},
  };
  return calls;
}

// Handles that are not live ones of their kind, each as a model and as an environment.
class ForeignHandles : public ::testing::Test {
 protected:
  // The ASSERT on the environment comes before the model is created from it, so a failed creation
  // ends the setup there.
  void SetUp() override {
    int error = 0;
    env_ = ZKcreateEnv(&error, nullptr);
    ASSERT_NE(env_, nullptr);
    model_ = ZKcreateModel(env_, &error);
    ASSERT_NE(model_, nullptr);
    // Sized for the larger of the two records, so that the same buffer can be viewed as either one
    // without a read past its end. The sum rounds up to whole 8-byte words: a record of 100 bytes
    // gives (100 + 7) / 8 = 13 words, or 104 bytes.
    const size_t words = (std::max(sizeof(SolverModel), sizeof(SolverEnv)) + 7) / 8;
    cleared_.assign(words, 0);  // a record whose magic word deletion has overwritten
    // Unlike the cleared record, this one is non-zero throughout, so a check that merely looked
    // for zero would not refuse it.
    garbage_.assign(words, 0xa5a5a5a5a5a5a5a5ULL);
  }
  // Releases in the reverse order of SetUp: the model first, then the environment it was created
  // from.
  void TearDown() override {
    ZKdeleteModel(&model_);
    ZKdeleteEnv(&env_);
  }

  // One bad handle in both pointer types, so that a table entry can take whichever it needs. In
  // the first two kinds both pointers address the same buffer; in the third the live handles are
  // swapped. The flag of_other_kind marks that third case, the one an export with an untyped
  // handle may accept.
  struct Foreign {
    const char *kind;
    SolverModel *model;
    SolverEnv *env;
    bool of_other_kind;
  };
  // The pointers lead into the fixture's vectors and live records and own nothing. They hold as
  // long as the vectors are not resized and the handles not deleted.
  std::vector<Foreign> foreign() {
    return {{"cleared record", reinterpret_cast<SolverModel *>(cleared_.data()),
             reinterpret_cast<SolverEnv *>(cleared_.data()), false},
            {"foreign bytes", reinterpret_cast<SolverModel *>(garbage_.data()),
             reinterpret_cast<SolverEnv *>(garbage_.data()), false},
            {"handle of the other kind", reinterpret_cast<SolverModel *>(env_),
             reinterpret_cast<SolverEnv *>(model_), true}};
  }

  // Live handles, needed both as the swapped pair in foreign() and to show afterwards that the
  // calls did them no harm.
  SolverEnv *env_ = nullptr;
  SolverModel *model_ = nullptr;
  // Stays all zero through the test, which makes any write through this handle visible.
  std::vector<uint64_t> cleared_;
  std::vector<uint64_t> garbage_;
};

TEST_F(ForeignHandles, EveryExportAnswersAsForANullHandle) {
  for (const ExportCall &c : export_calls()) {
    // Taken once per export and used as the expected answer for all the foreign handles, whatever
    // code the export has for null.
    const int for_null = c.call(nullptr, nullptr);
    for (const Foreign &f : foreign()) {
      // These exports accept a live handle of either kind, so their answer need not match the one
      // for null. The two dead records are still tried.
      if (c.either_kind && f.of_other_kind) continue;
      // The call gets both pointers, and its lambda uses the one its export takes.
      EXPECT_EQ(c.call(f.model, f.env), for_null) << c.name << " with a " << f.kind;
    }
  }
  // Nothing was written into the foreign records, and the live handles still work.
  EXPECT_TRUE(std::all_of(cleared_.begin(), cleared_.end(), [](uint64_t w) { return w == 0; }));
  // The swapped pair passed the live environment to model exports and the live model to
  // environment exports, the deleting ones included. Both records must still be recognised, and
  // loading a model shows that they are usable as well.
  EXPECT_TRUE(env_is_valid(env_));
  EXPECT_TRUE(model_is_valid(model_));
  EXPECT_EQ(small_lp().load(model_), 0);
}

// Null, a live handle and a live handle of the wrong type are put to both checks. The casts
// matter: the pointer type says nothing at run time, so the answer has to come from the record's
// contents.
TEST_F(ForeignHandles, LiveHandlesAreToldApartByKind) {
  EXPECT_TRUE(env_is_valid(env_));
  EXPECT_TRUE(model_is_valid(model_));
  EXPECT_FALSE(model_is_valid(reinterpret_cast<SolverModel *>(env_)));
  EXPECT_FALSE(env_is_valid(reinterpret_cast<SolverEnv *>(model_)));
  EXPECT_FALSE(env_is_valid(nullptr));
  EXPECT_FALSE(model_is_valid(nullptr));
}

TEST_F(ForeignHandles, ClearingAModelOverwritesItsMagicWord) {
  // Loads data first, so that the clearing below has something to release.
  ASSERT_EQ(small_lp().load(model_), 0);
  EXPECT_EQ(model_clear(model_, 1), 0);  // emptied but kept: still a model
  EXPECT_TRUE(model_is_valid(model_));
  // Deletion clears the record before freeing it. Observed here on a record the test unlinks,
  // clears and frees itself, since a freed record must not be read.
  int error = 0;
  // A second model in the same environment, so the fixture's own model_ stays intact for TearDown.
  SolverModel *record = ZKcreateModel(env_, &error);
  ASSERT_NE(record, nullptr);
  // Unlinking comes before the record is freed, or the environment would still refer to it when
  // TearDown deletes env_. The pointer that env_unlink_model returns belongs to the caller and is
  // freed at once.
  std::free(env_unlink_model(env_, record));
  // With 0 as the second argument the record stops being a model, whereas the 1 used above keeps
  // it one.
  EXPECT_EQ(model_clear(record, 0), 0);
  EXPECT_FALSE(model_is_valid(record));
  int status = 0;
  // The memory is still allocated here, so the export can read the record and refuse it with the
  // same code as a null handle.
  EXPECT_EQ(ZKoptimize(record, kPrimalSimplex, &status), ZKERR_NULL_POINTER);
  // Plain free rather than ZKdeleteModel, because the record no longer passes as a model.
  std::free(record);
}

// A host routine that throws, as a C++ host's callback may: the exception must end as a code.
struct Thrower {
  // Expected to throw; if it returned, throwing_progress would answer 0 and the solve would go on
  // as usual.
  std::function<void()> raise;
};

// The cast relies on user_data being the very Thrower registered with ZKsetCallback. That object
// has to live until ZKoptimize returns, as the progress call happens inside it.
int throwing_progress(SolverModel *, int, void *user_data) {
  static_cast<Thrower *>(user_data)->raise();
  return 0;
}

// Runs a real solve whose callback throws, so the exception has to cross the solver's own frames
// before it is turned into a code. Both the code and the diagnostic text are checked.
TEST(ExportBoundary, AnExceptionInsideAnExportBecomesACode) {
  struct Case {
    const char *what;
    std::function<void()> raise;
    int code;
  };
  // Running out of memory has a code of its own, and the other cases share the internal error.
  // Resizing to SIZE_MAX exceeds the vector's max_size and so throws std::length_error, not
  // bad_alloc. The thrown int does not derive from std::exception, so a handler for that class
  // alone would let it through.
  const Case cases[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, ZKERR_OUT_OF_MEMORY},
      {"length_error", [] { std::vector<double>().resize(SIZE_MAX); }, ZKERR_INTERNAL_ERROR},
      {"runtime_error", [] { throw std::runtime_error("host failure"); }, ZKERR_INTERNAL_ERROR},
      {"not an exception class", [] { throw 7; }, ZKERR_INTERNAL_ERROR},
  };
  for (const Case &c : cases) {
    int error = 0;
    // A new environment and model for each case, so nothing left by an interrupted solve reaches
    // the next one.
    SolverEnv *env = ZKcreateEnv(&error, nullptr);
    SolverModel *model = ZKcreateModel(env, &error);
    ASSERT_EQ(small_lp().load(model), 0);
    Thrower thrower{c.raise};
    ASSERT_EQ(ZKsetCallback(model, throwing_progress, &thrower), 0);
    int status = 0;
    // Set up right before the solve, after loading and registration, so the text searched below
    // belongs to this call.
    DiagCapture diag;
    EXPECT_EQ(ZKoptimize(model, kPrimalSimplex, &status), c.code) << c.what;
    EXPECT_NE(diag.text().find("caught at the C interface"), std::string::npos) << c.what;
    // Both handles are released in the usual way even though the solve ended in an exception.
    ZKdeleteModel(&model);
    ZKdeleteEnv(&env);
  }
}

// Covers both forms of zk_boundary: one for callables that return a code, one for callables that
// return a pointer and report failure through a separate error argument.
TEST(ExportBoundary, ResultsAndHandlesPassThroughUnchanged) {
  EXPECT_EQ(zk_boundary([] { return 0; }), 0);
  EXPECT_EQ(zk_boundary([] { return ZKERR_INDEX_OUT_OF_RANGE; }), ZKERR_INDEX_OUT_OF_RANGE);
  // Starts at -1 to show that success leaves the error argument untouched; a boundary that stored
  // 0 would fail the check after the first pointer call.
  int error = -1;
  int record = 0;
  EXPECT_EQ(zk_boundary(&error, [&] { return &record; }), &record);
  EXPECT_EQ(error, -1);
  EXPECT_EQ(zk_boundary(&error, [&]() -> int * { throw std::bad_alloc(); }), nullptr);
  EXPECT_EQ(error, ZKERR_OUT_OF_MEMORY);
  // The error pointer may be null: the code is then lost, but the exception still ends as a null
  // result.
  EXPECT_EQ(zk_boundary(nullptr, [&]() -> int * { throw std::logic_error("x"); }), nullptr);
}

// Entry k becomes 1 once step k has run. Being global, it has to be reset before each chain.
int step_log[3];
// Records itself before it returns, so a failing step counts as run.
int step(int k, int code) {
  step_log[k] = 1;
  return code;
}
// Step number failing returns code and the others return 0; -1 matches no step, so all succeed.
// With failing = 1, step 0 gives 0, step 1 gives the code and ZK_CALL returns it from here, so
// step 2 never runs and step_log reads 1, 1, 0.
int three_steps(int failing, int code) {
  ZK_CALL(step(0, failing == 0 ? code : 0));
  ZK_CALL(step(1, failing == 1 ? code : 0));
  ZK_CALL(step(2, failing == 2 ? code : 0));
  return 0;
}

TEST(ZkCall, PassesTheFirstFailureUpAndSkipsTheRest) {
  struct Case {
    int failing;
    int code;
    // Counts the failing step too: a failure in step 0 gives 1, not 0.
    int steps_run;
  };
  // The last case uses -1 as its code, so a negative value must count as a failure just as the
  // named codes do. It fails in the final step, which is why all three have run.
  const Case cases[] = {
      {-1, 0, 3}, {0, ZKERR_OUT_OF_MEMORY, 1}, {1, ZKERR_INDEX_OUT_OF_RANGE, 2}, {2, -1, 3}};
  for (const Case &c : cases) {
    std::memset(step_log, 0, sizeof step_log);
    // A new capture for each case; the successful one expects no text at all and would fail on
    // output left from another.
    DiagCapture diag;
    EXPECT_EQ(three_steps(c.failing, c.code), c.code) << c.failing;
    EXPECT_EQ(step_log[0] + step_log[1] + step_log[2], c.steps_run) << c.failing;
#ifndef NDEBUG
    // Debug builds alone report the origin, so this part is compiled only without NDEBUG. The
    // message must name this source file, followed by a colon, and the numeric code.
    if (c.code != 0) {
      EXPECT_NE(diag.text().find("boundary_test.cpp:"), std::string::npos) << diag.text();
      EXPECT_NE(diag.text().find("error " + std::to_string(c.code)), std::string::npos);
    } else {
      EXPECT_EQ(diag.text(), "");
    }
#endif
  }
}

}  // namespace
