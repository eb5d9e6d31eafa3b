// The scalar model's store (growth of the code array and the number table, in heap arrays and in
// work memory, and their failures), the solver model's creation, the names it is given and the
// ranges fetched after a solve.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/heap_alloc.h"
#include "engine/core/model_release.h"
#include "engine/core/name_hash.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/generator/scalar_model.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/generator/generated_model.h"
#include "tests/engine/recording_host.h"
#include "zunka.h"

namespace {

// Exercises the store that holds the scalar code and numbers, then the calls that create a solver
// model, name its parts and fetch its ranges. The ScalarStore tests work on a bare engine and
// follow capacity, counts and trace lines through growth, release and failure. The
// SolverModelNames tests need a solver environment first, then a model from CRTMODEL, and only
// then LDNAMES or GETRNGS, which read that model through the handle kept in the engine's parameter
// block.
int32_t reserve(TestEngine &e, int32_t n) {
  return RSVCODE(e.work, e.tpo, &n);
}

TEST(ScalarStore, CodeArrayGrowsToTwiceCapacityAndRequest) {
  TestEngine e{100000};
  e.tpo->TRACELVL = 1;
  OutputCapture out(e.tpo);
  // A request for 8 words gets the smallest capacity seen here, 1024, since twice the request
  // would be only 16.
  ASSERT_EQ(reserve(e, 8), 0);
  EXPECT_EQ(e.tpo->SCLCODECAP, 1024);
  // Sets the count of used words by hand, to stand near the end of the array without writing it:
  // 1020 + 4 just fits, while 1020 + 8 does not and gives 2 * (1024 + 8) = 2064.
  e.tpo->LPDATCNT[kSclCode] = 1020;
  ASSERT_EQ(reserve(e, 4), 0);
  EXPECT_EQ(e.tpo->SCLCODECAP, 1024);
  ASSERT_EQ(reserve(e, 8), 0);
  EXPECT_EQ(e.tpo->SCLCODECAP, 2064);
  // Two lines for three successful calls: the request that already fitted allocates nothing and so
  // prints nothing.
  EXPECT_EQ(out.lines(), (std::vector<std::string>{" SUCCESSFUL SCALAR INS ALLOCATION OF: 1024",
                                                   " SUCCESSFUL SCALAR INS ALLOCATION OF: 2064"}));
  RLSLPDAT(e.tpo);
  EXPECT_EQ(e.tpo->SCLCODECAP, 0);
  EXPECT_EQ(scalarArray(e.work, e.tpo, kSclCode), nullptr);
}

TEST(ScalarStore, NumbersAreAppendedUnsharedWithTheirGlobalIndex) {
  TestEngine e{100000};
  // The index put in the code is this base plus the number's 0-based place: the first gives 5, the
  // 1025th gives 5 + 1024 = 1029.
  e.tpo->SCLNUMBASE = 5;
  // Makes room in the code array up front, because PUTNUM also appends one index word there for
  // each number.
  ASSERT_EQ(reserve(e, 4096), 0);
  for (int32_t i = 0; i < 1024; ++i) {
    const double v = 1.5;
    // The same value is stored 1024 times to show that equal numbers are not merged; the table is
    // then exactly full and the next number doubles it.
    ASSERT_EQ(PUTNUM(e.work, e.tpo, &v), 0);
  }
  EXPECT_EQ(e.tpo->SCLNUMCAP, 1024);
  const double last = 2.5;
  ASSERT_EQ(PUTNUM(e.work, e.tpo, &last), 0);
  EXPECT_EQ(e.tpo->SCLNUMCAP, 2048);
  EXPECT_EQ(e.tpo->LPDATCNT[kSclNumbers], 1025);
  EXPECT_EQ(scalarDbl(e.work, e.tpo, kSclNumbers, 1025), 2.5);
  EXPECT_EQ(scalarInt(e.work, e.tpo, kSclCode, 1), 5);
  EXPECT_EQ(scalarInt(e.work, e.tpo, kSclCode, 1025), 1029);
  RLSLPDAT(e.tpo);
}

TEST(ScalarStore, WorkMemoryArraysReportExhaustion) {
  TestEngine e{3000};
  // Puts the arrays in work memory blocks, known by a block number in LPDATBLK, where 0 means no
  // block.
  e.tpo->HEAPARRAYS = 0;
  e.tpo->TRACELVL = 1;
  OutputCapture out(e.tpo);
  ASSERT_EQ(reserve(e, 8), 0);
  EXPECT_GT(e.tpo->LPDATBLK[kSclCode], 0);
  // The growth rule asks for 2 * (1024 + 2000) = 6048, which the small work memory cannot give.
  // The message names that figure, not the 2000 requested, and the old array keeps its capacity of
  // 1024.
  EXPECT_EQ(reserve(e, 2000), kSclNoWorkMemory);
  EXPECT_EQ(e.tpo->SCLCODECAP, 1024);
  EXPECT_EQ(out.lines().back(), " UNSUCCESSFUL SCALAR INS ALLOCATION OF: 6048");
  RLSLPDAT(e.tpo);
  EXPECT_EQ(e.tpo->LPDATBLK[kSclCode], 0);
}

void *refuse(void *, size_t) {
  return nullptr;
}

TEST(ScalarStore, HeapArraysReportExhaustion) {
  TestEngine e{3000};
  // Replaces only the allocation; the release function stays the real one, so memory obtained
  // earlier can still be given back.
  const EngineAllocator failing{refuse, engineAllocator().release};
  setEngineAllocator(&failing);
  const double v = 1;
  // EXPECT rather than ASSERT up to the reset: an ASSERT would return early and leave the refusing
  // allocator in place for the tests that follow.
  EXPECT_EQ(reserve(e, 8), kSclNoHeap);
  EXPECT_EQ(PUTNUM(e.work, e.tpo, &v), kSclNoHeap);
  setEngineAllocator(nullptr);
  EXPECT_EQ(e.tpo->SCLCODECAP, 0);
  EXPECT_EQ(e.tpo->SCLNUMCAP, 0);
}

// ---- The solver model ----

class SolverModelNames : public ::testing::Test {
 protected:
  RecordingHost host;
  GeneratedModel m;

  void SetUp() override {
    int32_t error = 0;
    // CRTMODEL creates its model in this environment, so it has to exist before any test body
    // runs.
    m.e.tpo->SOLVENV = ZKcreateEnv(&error, nullptr);
    ASSERT_EQ(error, 0);
  }
  void TearDown() override {
    // The model goes before the environment it was created in.
    ZKdeleteModelZ(&m.e.tpo->SOLVMODEL);
    ZKdeleteEnvZ(&m.e.tpo->SOLVENV);
  }
  // An LP with the given numbers of columns and rows, each row x1 >= 0 (or empty).
  void load(int32_t n, int32_t rows) {
    // Replaces the model held so far, so names must be loaded after this call and not before it.
    ASSERT_EQ(CRTMODEL(m.e.tpo), 0);
    std::vector<double> costs(static_cast<size_t>(n), 1.0), rhs(static_cast<size_t>(rows), 0.0);
    std::vector<char> types(static_cast<size_t>(rows), 'G');
    std::vector<int32_t> begins(static_cast<size_t>(n) + 1, 0), lengths(static_cast<size_t>(n), 0);
    // The matrix has no nonzeros: the names depend only on the numbers of rows and columns.
    ASSERT_EQ(ZKloadLPData(static_cast<SolverModel *>(m.e.tpo->SOLVMODEL), rows, n, 1, 0.0,
                           costs.data(), rhs.data(), types.data(), 0, begins.data(), lengths.data(),
                           nullptr, nullptr, nullptr, nullptr),
              0);
  }
  std::string variableName(int32_t j) {
    char name[256];
    EXPECT_EQ(ZKgetVariableNamej(static_cast<SolverModel *>(m.e.tpo->SOLVMODEL), j, name), 0);
    return name;
  }
  std::string constraintName(int32_t i) {
    char name[256];
    EXPECT_EQ(ZKgetConstraintNamei(static_cast<SolverModel *>(m.e.tpo->SOLVMODEL), i, name), 0);
    return name;
  }
  void addRows(int32_t count) {
    int32_t status = 0;
    ROWSPC(m.e.work, m.e.tpo, &count, &status);
    ASSERT_EQ(status, 0);
    m.e.tpo->NROWS = count;
    std::vector<int32_t> order;
    for (int32_t r = 1; r <= count; ++r) order.push_back(r);
    // Stores the row order 1, 2, ..., count, from which LDNAMES learns which row stands behind
    // each constraint.
    m.e.tpo->ANABLK[kRowOrder] = m.block(order);
  }
};

TEST_F(SolverModelNames, CreationReplacesTheHeldModel) {
  ASSERT_EQ(CRTMODEL(m.e.tpo), 0);
  void *first = m.e.tpo->SOLVMODEL;
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(CRTMODEL(m.e.tpo), 0);
  // The two addresses are not compared, since the new model may be given the memory the first one
  // left.
  EXPECT_NE(m.e.tpo->SOLVMODEL, nullptr);
}

TEST_F(SolverModelNames, PrintableNamesLoseTheirBlanksAndKeepTheirParentheses) {
  ASSERT_EQ(insertName(m.e.work, m.e.tpo, m.e.tpo->SCLNAMES, "X( 1, 2)", 8), 0);
  const char title[] = "A B C";
  m.e.tpo->TITLEBLK = m.e.alloc(kTypeChar, 8);
  std::memcpy(blkBytes(m.e.work, m.e.tpo, m.e.tpo->TITLEBLK), title, 5);
  // Only 5 of the 8 bytes are filled and no terminator is copied, so the title's end is known from
  // this length alone.
  m.e.tpo->TITLELEN = 5;
  addRows(2);
  m.e.tpo->OBJROW = 1;
  load(2, 1);
  const int32_t printable = 0;
  ASSERT_EQ(LDNAMES(m.e.work, m.e.tpo, &printable), 0);
  // Blanks are removed from a variable name but become underscores in the title below.
  EXPECT_EQ(variableName(0), "X(1,2)");
  char got_title[256];
  char objective[256];
  char unused[3][256];
  ASSERT_EQ(ZKgetNameData(static_cast<SolverModel *>(m.e.tpo->SOLVMODEL), got_title, objective,
                          unused[0], unused[1], unused[2], nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_STREQ(got_title, "A_B_C");
  EXPECT_STREQ(objective, "1");
  // Row 1 is the objective, so the first constraint, number 0 in the library, carries the name of
  // row 2.
  EXPECT_EQ(constraintName(0), "2");
}

TEST_F(SolverModelNames, GenericNamesArePaddedToTheirWidth) {
  m.e.tpo->VARNAMEW = 8;
  m.e.tpo->ROWNAMEW = 4;
  addRows(2);
  load(3, 2);
  const int32_t generic = 1;
  ASSERT_EQ(LDNAMES(m.e.work, m.e.tpo, &generic), 0);
  // The width includes the letter: 8 leaves seven digits, so library column 2 becomes C0000003; 4
  // leaves three for the rows.
  EXPECT_EQ(variableName(2), "C0000003");
  EXPECT_EQ(constraintName(1), "R002");
}

TEST_F(SolverModelNames, DummiesAreNamedLast) {
  addRows(3);
  m.e.tpo->OBJROW = 3;
  m.e.tpo->NGENCOLS = 0;
  // With no generated columns, the one solver column can only be the dummy.
  m.e.tpo->SCLDUMMY = 1;
  load(1, 3);
  const int32_t printable = 0;
  ASSERT_EQ(LDNAMES(m.e.work, m.e.tpo, &printable), 0);
  EXPECT_EQ(variableName(0), "<Dummy_Variable>");
  EXPECT_EQ(constraintName(0), "1");
  // Rows 1 and 2 supply the first two names; row 3 is the objective, so the third constraint has
  // no row left and is the dummy.
  EXPECT_EQ(constraintName(1), "2");
  EXPECT_EQ(constraintName(2), "<Dummy_Constraint>");
}

TEST_F(SolverModelNames, ConstraintsBeyondTheRowOrderKeepTheirNumber) {
  addRows(1);
  load(1, 3);
  const int32_t printable = 0;
  ASSERT_EQ(LDNAMES(m.e.work, m.e.tpo, &printable), 0);
  EXPECT_EQ(constraintName(0), "1");
  // Only one row is in the order, so constraint 2 falls back to its own number counted from 1.
  EXPECT_EQ(constraintName(2), "3");
}

TEST_F(SolverModelNames, AFailedQueryIsNamed) {
  // Without a model the first library query fails; its name and error code are kept for the
  // caller's message.
  ZKdeleteModelZ(&m.e.tpo->SOLVMODEL);
  const int32_t printable = 0;
  EXPECT_EQ(LDNAMES(m.e.work, m.e.tpo, &printable), kNamesSolverFailed);
  EXPECT_STREQ(m.e.tpo->SCLFAILTXT, "ZKgetDimensions");
  EXPECT_NE(m.e.tpo->SCLSOLVERR, 0);
}

TEST_F(SolverModelNames, RangesFillTheFourBlocksAfterASolve) {
  // min x1 + x2 subject to x1 + x2 >= 2 (one column each).
  ASSERT_EQ(CRTMODEL(m.e.tpo), 0);
  // The cheaper x1 carries the whole right-hand side: x1 = 2, x2 = 0 and the row's price is 1, so
  // x2 has reduced cost 2 - 1 = 1, on which the ranges below rest.
  const double costs[] = {1, 2};
  const double rhs[] = {2};
  const char types[] = {'G'};
  const int32_t begins[] = {0, 1, 2};
  const int32_t lengths[] = {1, 1};
  const double values[] = {1, 1};
  const int32_t rows[] = {0, 0};
  auto *model = static_cast<SolverModel *>(m.e.tpo->SOLVMODEL);
  ASSERT_EQ(ZKloadLPData(model, 1, 2, 1, 0.0, costs, rhs, types, 2, begins, lengths, values, rows,
                         nullptr, nullptr),
            0);
  int32_t status = 0;
  // Asked before any solve, the library has no ranges to give, and no block is left behind.
  GETRNGS(m.e.work, m.e.tpo, &status);
  EXPECT_EQ(status, kRangesSolverFailed);
  EXPECT_STREQ(m.e.tpo->SCLFAILTXT, "ZKgetObjectiveRanges");
  EXPECT_EQ(m.e.tpo->VRNGLOBLK, 0);

  int32_t solve_status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &solve_status), 0);
  GETRNGS(m.e.work, m.e.tpo, &status);
  ASSERT_EQ(status, 0);
  // The library's decrease goes to the second slot, its increase to the first. x2 rests at 0
  // with reduced cost 1: its cost may fall by 1 and rise without limit. The right-hand side 2
  // may fall by 2 and rise without limit; the first entry stands for the objective.
  EXPECT_NEAR(getBlkDbl(m.e.work, m.e.tpo, m.e.tpo->VRNGUPBLK, 2), 1.0, 1e-9);
  EXPECT_EQ(getBlkDbl(m.e.work, m.e.tpo, m.e.tpo->VRNGLOBLK, 2), 1e30);
  // A double takes two words, hence the division to get the number of entries.
  EXPECT_EQ(blkWords(m.e.tpo, m.e.tpo->RRNGLOBLK) / 2, 3);
  EXPECT_NEAR(getBlkDbl(m.e.work, m.e.tpo, m.e.tpo->RRNGUPBLK, 2), 2.0, 1e-9);
  EXPECT_EQ(getBlkDbl(m.e.work, m.e.tpo, m.e.tpo->RRNGLOBLK, 2), 1e30);

  m.e.tpo->GENNLFLAG = 1;
  m.e.tpo->GENQPFLAG = 1;
  GETRNGS(m.e.work, m.e.tpo, &status);
  EXPECT_EQ(status, 0);
  // Even with both flags set the call succeeds and the blocks exist afterwards; their values are
  // not checked.
  EXPECT_GT(m.e.tpo->VRNGLOBLK, 0);
  EXPECT_GT(m.e.tpo->RRNGUPBLK, 0);
}

}  // namespace
