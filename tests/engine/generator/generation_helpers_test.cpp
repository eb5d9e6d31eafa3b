// The helpers around generation: closing up the per-variable family, the SOS and cardinality
// sets as the solver library loads them, and the model class and size block of the report.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/message_routine.h"
#include "engine/core/model_blocks.h"
#include "engine/core/name_hash.h"
#include "engine/core/solver_calls.h"
#include "engine/core/workmem.h"
#include "engine/generator/model_stats.h"
#include "engine/generator/sos_data.h"
#include "engine/generator/squeeze.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"
#include "zunka.h"

namespace {

// ---- SQZVAR ----

// A compiled model's per-variable family: `scalars` named scalar variables from 1 up and
// `attribute_vars` attribute variables at the top (the compiler's layout), one set whose
// attribute block starts at the first attribute variable, and each variable's value its
// number.
class Squeeze : public ::testing::Test {
 protected:
  // Declared before the engine, so it is constructed first and destroyed last.
  RecordingHost host;
  TestEngine e{400000};

  // Call this before firstTop() or SQZVAR: the blocks and VARCAP that the other helpers use come
  // from here. A failed ASSERT leaves only this helper, not the calling test, which then runs on
  // with a half-built family.
  void compile(int32_t scalars, int32_t attribute_vars) {
    int32_t status = 0;
    const int32_t want = 1;
    VARSPC(e.work, e.tpo, &want, &status);
    ASSERT_EQ(status, 0);
    // Each scalar also gets an entry in the name table, because SQZVAR trims that table too: after
    // two scalars its capacity is expected to be 2.
    for (int32_t j = 1; j <= scalars; ++j) {
      const std::string name = "S" + std::to_string(j);
      ASSERT_EQ(insertName(e.work, e.tpo, e.tpo->SCLNAMES, name.c_str(),
                           static_cast<int32_t>(name.size())),
                0);
      setVariable(j, j);
    }
    // NVARTOP has to be set before the loop below, since firstTop() is computed from it. With
    // three attribute variables they take VARCAP-2 to VARCAP and carry the marks 100, 101 and 102;
    // the numbers between the scalars and them form the gap to be closed.
    e.tpo->NVARTOP = attribute_vars;
    e.tpo->NVARS = scalars + attribute_vars;
    for (int32_t k = 0; k < attribute_vars; ++k) setVariable(firstTop() + k, 100 + k);
    SETSPC(e.work, e.tpo, &status);
    ASSERT_EQ(status, 0);
    e.tpo->NSETS = 2;
    // Set 1 holds a variable number that must slide with the attribute variables; 0 stands for no
    // attributes and must stay 0.
    putBlkInt(e.work, e.tpo, e.tpo->SETIBLK[kINANTR], 1, attribute_vars > 0 ? firstTop() : 0);
    putBlkInt(e.work, e.tpo, e.tpo->SETIBLK[kINANTR], 2, 0);  // a set without attributes
  }
  // Follows VARCAP, so the result changes once SQZVAR has trimmed the family: VARCAP 5 with
  // NVARTOP 3 gives 3. Tests that need the old place save it before the call.
  int32_t firstTop() const { return e.tpo->VARCAP - e.tpo->NVARTOP + 1; }
  // Every array gets a different value derived from the mark, so an array that was not moved, or
  // was moved by the wrong distance, shows up. Mark 101 gives the value 101.5, status 3 (101 % 7),
  // integer word 101 and stage word -101.
  void setVariable(int32_t j, int32_t mark) {
    putBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, j, mark + 0.5);
    putBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarStatus], j, mark % 7);
    putBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarInt1], j, mark);
    if (e.tpo->SPSTAGES > 0) {
      putBlkInt(e.work, e.tpo, e.tpo->VARSTGBLK, j, -mark);
      putBlkInt(e.work, e.tpo, e.tpo->VARSTGMARK, j, 1);
    }
  }
  // Takes the new number and the old mark: after a squeeze, expectVariable(3, 100) says that the
  // first attribute variable now sits at 3 with all its words.
  void expectVariable(int32_t j, int32_t mark) {
    EXPECT_EQ(getBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, j), mark + 0.5) << j;
    EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarStatus], j), mark % 7) << j;
    EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarInt1], j), mark) << j;
    if (e.tpo->SPSTAGES > 0) {
      EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARSTGBLK, j), -mark) << j;
      EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARSTGMARK, j), 1) << j;
    }
  }
  // Block entries count from 1, hence the start of i.
  int32_t list(std::initializer_list<int32_t> values) {
    const int32_t blk = e.alloc(kTypeInt, static_cast<int32_t>(values.size()));
    int32_t i = 1;
    for (int32_t v : values) putBlkInt(e.work, e.tpo, blk, i++, v);
    return blk;
  }
};

TEST_F(Squeeze, AttributeVariablesFollowTheScalarsAndReferencesFollowThem) {
  compile(2, 3);
  const int32_t top = firstTop();
  // One reference to a scalar and one to an attribute variable. The slide is top - 3, so 2 stays
  // as it is and top + 1 becomes 4; in the start list top + 2 becomes 5.
  e.tpo->RTDATABLK = list({2, top + 1});
  e.tpo->NRTDATA = 2;
  e.tpo->RTSTARTBLK = list({top + 2});
  e.tpo->NRTSTART = 1;
  e.tpo->TRACELVL = 2;
  OutputCapture out(e.tpo);
  SQZVAR(e.work, e.tpo);

  for (int32_t j = 1; j <= 2; ++j) expectVariable(j, j);
  for (int32_t k = 0; k < 3; ++k) expectVariable(3 + k, 100 + k);
  // Two scalars and three attribute variables leave no spare room, and firstTop() then gives 5 - 3
  // + 1 = 3, directly behind the scalars.
  EXPECT_EQ(e.tpo->VARCAP, 5);
  EXPECT_EQ(firstTop(), 3);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->SETIBLK[kINANTR], 1), 3);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->SETIBLK[kINANTR], 2), 0);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->RTDATABLK, 1), 2);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->RTDATABLK, 2), 4);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->RTSTARTBLK, 1), 5);
  EXPECT_EQ(e.tpo->SCLNAMES.CAP, 2);
  // The distance is taken from the top saved before the squeeze; calling firstTop() here would
  // already give 3.
  const std::string slide = std::to_string(top - 3);
  EXPECT_EQ(out.lines(), (std::vector<std::string>{
                             "SLIDE VECTORS DOWN IN MEM, FROM, TO: " + std::to_string(top) + " 3",
                             "ADJUSTING ARRAY PTRS, JSLIDE: " + slide}));
}

TEST_F(Squeeze, WithoutScalarsTheAttributeVariablesStartAtOne) {
  compile(0, 3);
  SQZVAR(e.work, e.tpo);
  for (int32_t k = 0; k < 3; ++k) expectVariable(1 + k, 100 + k);
  EXPECT_EQ(e.tpo->VARCAP, 3);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->SETIBLK[kINANTR], 1), 1);
}

TEST_F(Squeeze, StageWordsMoveWithTheirVariables) {
  // Must precede compile(), because setVariable writes the stage words only when there are stages.
  e.tpo->SPSTAGES = 3;
  compile(1, 2);
  SQZVAR(e.work, e.tpo);
  expectVariable(1, 1);
  expectVariable(2, 100);
  expectVariable(3, 101);
}

// After the first call VARCAP is 4 and the attribute variables start at 3, right behind the
// scalars. The second call must find no distance to slide: no trace lines, and the set's reference
// stays 3 instead of being lowered again.
TEST_F(Squeeze, ASecondCallOrAModelWithoutGapOnlyTrims) {
  compile(2, 2);
  SQZVAR(e.work, e.tpo);
  e.tpo->TRACELVL = 2;
  OutputCapture out(e.tpo);
  SQZVAR(e.work, e.tpo);
  EXPECT_TRUE(out.lines().empty());
  expectVariable(2, 2);
  expectVariable(3, 100);
  expectVariable(4, 101);
  EXPECT_EQ(e.tpo->VARCAP, 4);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->SETIBLK[kINANTR], 1), 3);
}

// ---- BLDSOSDATA ----

// Four variables with columns 0, 1, 2 (variable 4 fixed before generation), all bounded [0, 1],
// and the sets the executor records: per set its type and cardinality, per member (variable,
// set).
struct SosModel {
  TestEngine e{200000};

  // The position block is indexed by variable, and a column is the position less GENOFFSET less 1:
  // variable 1 at position 2 gets column 0, variable 3 at position 4 gets column 2. Variable 4 is
  // at position 1, not beyond the offset, so it has no column.
  SosModel() {
    e.tpo->GENOFFSET = 1;
    e.tpo->NGENCOLS = 3;
    e.tpo->GENPOSBLK = ints({2, 3, 4, 1});
    e.tpo->GENLOBLK = doubles({0, 0, 0, 0});
    e.tpo->GENUPBLK = doubles({1, 1, 1, 1});
  }
  int32_t ints(std::initializer_list<int32_t> values) { return e.ints(values); }
  int32_t doubles(std::initializer_list<double> values) { return e.doubles(values); }
  void declareSet(const char *label, int32_t type, int32_t cardinality) {
    ASSERT_EQ(
        insertName(e.work, e.tpo, e.tpo->SOSNAMES, label, static_cast<int32_t>(std::strlen(label))),
        0);
    // The name just inserted is the last one, so the name count is the number of the new set. The
    // table holds a pair per set: set 2 has its type in entry 3 and its cardinality in entry 4. A
    // cardinality of -1 means none was given.
    const int32_t s = e.tpo->SOSNAMES.COUNT;
    ASSERT_EQ(setBlock(e.work, e.tpo, kTypeInt, 2 * s, &e.tpo->EXTABBLK[kSosSetTable]), 0);
    putBlkInt(e.work, e.tpo, e.tpo->EXTABBLK[kSosSetTable], 2 * s - 1, type);
    putBlkInt(e.work, e.tpo, e.tpo->EXTABBLK[kSosSetTable], 2 * s, cardinality);
    e.tpo->EXTABCNT[kSosSetTable] = s;
  }
  void addMember(int32_t variable, int32_t set) {
    // The count is raised first, so r is the new member's number, from 1, and the block is sized
    // for its pair before the pair is written. The set number is not checked here.
    const int32_t r = ++e.tpo->EXTABCNT[kSosMemberList];
    ASSERT_EQ(setBlock(e.work, e.tpo, kTypeInt, 2 * r, &e.tpo->EXTABBLK[kSosMemberList]), 0);
    putBlkInt(e.work, e.tpo, e.tpo->EXTABBLK[kSosMemberList], 2 * r - 1, variable);
    putBlkInt(e.work, e.tpo, e.tpo->EXTABBLK[kSosMemberList], 2 * r, set);
  }
  std::vector<int32_t> intsOf(int32_t blk, int32_t n) {
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= n; ++i) out.push_back(getBlkInt(e.work, e.tpo, blk, i));
    return out;
  }
  // Block starts count from 1 within the work array, hence the -1. This gives the library a plain
  // pointer to the block's first word.
  int32_t *words(int32_t blk) { return e.work + e.tpo->BLK.BLKSTART[blk] - 1; }
  int32_t build() {
    int32_t status = -1;
    BLDSOSDATA(e.work, e.tpo, &status);
    return status;
  }
  // Block number 0 means that no block is held.
  bool released() const {
    return e.tpo->SOSTYPEBLK == 0 && e.tpo->SOSCARDBLK == 0 && e.tpo->SOSBEGBLK == 0 &&
           e.tpo->SOSCOLBLK == 0;
  }
};

// Members declared interleaved end up grouped by set, in declaration order within a set, and
// the arrays load into a solver model as they stand.
TEST(SosData, MembersAreGroupedBySetAsTheSolverLibraryLoadsThem) {
  RecordingHost host;
  SosModel m;
  TestEngine &e = m.e;
  m.declareSet("PICK", 1, -1);
  m.declareSet("LIMIT", 4, 2);
  // Set 1 receives variables 2 and 1, set 2 receives 1, 3 and 2. As columns that is 1, 0 and then
  // 0, 2, 1.
  m.addMember(1, 2);
  m.addMember(2, 1);
  m.addMember(3, 2);
  m.addMember(1, 1);
  m.addMember(2, 2);
  ASSERT_EQ(m.build(), kSosBuilt);
  // The type is stored as the byte value itself, not as a digit character.
  EXPECT_EQ(getBlkChar(e.work, e.tpo, e.tpo->SOSTYPEBLK, 1), '\1');
  EXPECT_EQ(getBlkChar(e.work, e.tpo, e.tpo->SOSTYPEBLK, 2), '\4');
  EXPECT_EQ(m.intsOf(e.tpo->SOSCARDBLK, 2), (std::vector<int32_t>{-1, 2}));
  // One entry more than there are sets: set s covers the entries from begin s up to, but not
  // including, the next begin, and the last entry is the member total, 2 + 3 = 5.
  EXPECT_EQ(m.intsOf(e.tpo->SOSBEGBLK, 3), (std::vector<int32_t>{0, 2, 5}));
  EXPECT_EQ(m.intsOf(e.tpo->SOSCOLBLK, 5), (std::vector<int32_t>{1, 0, 0, 2, 1}));

  int32_t error = -1;
  float number = 0.0f;
  void *env = ZKcreateEnvProdCodeZ(&error, nullptr, nullptr, &number);
  ASSERT_NE(env, nullptr);
  void *model = ZKcreateModelZ(&env, &error);
  // A small linear program with one row and three columns, so that the columns 0 to 2 named by the
  // sets exist when the sets are loaded.
  const double costs[] = {1.0, 1.0, 1.0};
  const double rhs[] = {1.0};
  const int begins[] = {0, 1, 2, 3};
  const int lengths[] = {1, 1, 1};
  const double values[] = {1.0, 1.0, 1.0};
  const int rows[] = {0, 0, 0};
  const double lower[] = {0.0, 0.0, 0.0};
  const double upper[] = {1.0, 1.0, 1.0};
  ASSERT_EQ(ZKloadLPData(static_cast<SolverModel *>(model), 1, 3, 1, 0.0, costs, rhs, "L", 3,
                         begins, lengths, values, rows, lower, upper),
            0);
  const int32_t sets = 2;
  // The engine's blocks are passed without conversion, so a return of 0 shows that their element
  // types and zero-based numbers are what the library takes.
  EXPECT_EQ(ZKloadSETSDataZ(&model, &sets, blkBytes(e.work, e.tpo, e.tpo->SOSTYPEBLK),
                            m.words(e.tpo->SOSCARDBLK), m.words(e.tpo->SOSBEGBLK),
                            m.words(e.tpo->SOSCOLBLK)),
            0);
  ZKdeleteEnvZ(&env);
}

// Each refusal names the set (and the variable) for its message and leaves no arrays behind.
TEST(SosData, RefusalsNameTheSetAndTheMember) {
  RecordingHost host;
  struct Case {
    const char *what;
    int32_t type;
    int32_t cardinality;
    int32_t variable;
    double lower;
    double upper;
    int32_t status;
    int32_t message_variable;
    int32_t message;  // the generation driver's message for the status
    const char *shown;
  };
  // Each case breaks one rule at a time where it can: the fixed variable has good bounds, and the
  // members with bad bounds do have a column. Only the set of type 4 is refused for a cardinality
  // of -1; the other types are declared with it throughout.
  const Case cases[] = {
      {"a @CARD set without cardinality", 4, -1, 1, 0, 1, kSosNoCardinality, 0, 271,
       "No cardinality was specified for @CARD set: BAD"},
      {"a variable fixed before generation", 1, -1, 4, 0, 1, kSosFixedMember, 4, 270,
       "The SOS/CARD set:            BAD"},
      {"an SOS3 member with upper bound 0.5", 3, -1, 2, 0, 0.5, kSosBadMemberBounds, 2, 277,
       "in the SOS/CARD set: BAD"},
      {"a lower bound above 0", 2, -1, 2, 0.5, 1, kSosBadMemberBounds, 2, 277,
       "in the SOS/CARD set: BAD"},
      {"an upper bound below 0", 1, -1, 2, -2, -1, kSosBadMemberBounds, 2, 277,
       "in the SOS/CARD set: BAD"},
      {"a lower bound above the upper", 4, 1, 2, 0, -1, kSosBadMemberBounds, 2, 277,
       "in the SOS/CARD set: BAD"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SosModel m;
    TestEngine &e = m.e;
    // Bounds are changed before the sets are built. Variable 1 keeps [0, 1] in every case, so the
    // set OK passes and the refusal must name set 2.
    putBlkDbl(e.work, e.tpo, e.tpo->GENLOBLK, c.variable, c.lower);
    putBlkDbl(e.work, e.tpo, e.tpo->GENUPBLK, c.variable, c.upper);
    m.declareSet("OK", 1, -1);
    m.addMember(1, 1);
    m.declareSet("BAD", c.type, c.cardinality);
    m.addMember(c.variable, 2);
    // Cleared so that the 0 expected for a missing cardinality cannot be a leftover.
    e.tpo->MSGINT[2] = 0;
    EXPECT_EQ(m.build(), c.status);
    EXPECT_EQ(e.tpo->MSGINT[1], 2);
    EXPECT_EQ(e.tpo->MSGINT[2], c.message_variable);
    EXPECT_TRUE(m.released());
    // The message takes the set's name through the numbers that the failed build left in MSGINT,
    // so it has to be shown while this case's engine still exists.
    showMessage(e.tpo, c.message);
    std::string screen;
    for (const std::string &line : host.screen) screen += line + "\n";
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    // The host outlives the engine of each case; without this, text from an earlier case that also
    // names BAD could satisfy the next search.
    host.screen.clear();
  }
}

TEST(SosData, SetsWithoutMembersGetEmptyRanges) {
  RecordingHost host;
  SosModel m;
  TestEngine &e = m.e;
  m.declareSet("EMPTY", 2, -1);
  m.declareSet("ONE", 1, -1);
  m.addMember(3, 2);
  ASSERT_EQ(m.build(), kSosBuilt);
  // Two equal begins make an empty range: set 1 runs from 0 to 0, and set 2 holds the one member,
  // variable 3 in column 2.
  EXPECT_EQ(m.intsOf(e.tpo->SOSBEGBLK, 3), (std::vector<int32_t>{0, 0, 1}));
  EXPECT_EQ(m.intsOf(e.tpo->SOSCOLBLK, 1), (std::vector<int32_t>{2}));
}

// ---- PRTMODELSTATS ----

class ModelStats : public ::testing::Test {
 protected:
  RecordingHost host;
  TestEngine e{100000};

  void SetUp() override {
    // The counters are used from index 1, so the leading 0 only fills the unused place. The tests
    // overwrite the last one, the class.
    const int32_t core[] = {0, 120, 4, 310, 15, 0, 2, 10, 3};
    for (int32_t k = 1; k <= 8; ++k) e.tpo->MODSTAT[k] = core[k];
  }
  // Every call opens its own capture, so the lines returned are those of this print alone.
  std::vector<std::string> print() {
    OutputCapture out(e.tpo);
    const TPOUNIT unit = e.tpo->OUTUNIT;
    PRTMODELSTATS(e.work, e.tpo, &unit);
    return out.lines();
  }
};

TEST_F(ModelStats, DeterministicModel) {
  e.tpo->MODSTAT[kStatClass] = 6;
  EXPECT_EQ(print(), (std::vector<std::string>{
                         "  Model Class:                                      MIQP",
                         "",
                         "  Total variables:                    120",
                         "  Nonlinear variables:                 10",
                         "  Integer variables:                   15",
                         "",
                         "  Total constraints:                    4",
                         "  Nonlinear constraints:                2",
                         "",
                         "  Total nonzeros:                     310",
                         "  Nonlinear nonzeros:                   0",
                         "",
                     }));
}

TEST_F(ModelStats, StochasticModelShowsCoreAndDeterministicEquivalent) {
  e.tpo->MODSTAT[kStatClass] = 1;
  e.tpo->SPSTAGES = 3;
  e.tpo->NRANDOM = 2;
  e.tpo->SPNSCEN = 16;
  // Same layout as the core counters, shown in the second column.
  const int32_t deteq[] = {0, 1920, 64, 5000, 0, 0, 0, 0, 1};
  for (int32_t k = 1; k <= 8; ++k) e.tpo->DETEQSTAT[k] = deteq[k];
  const std::vector<std::string> lines = print();
  // The twelve lines of the deterministic report plus five: scenarios, random variables, stages, a
  // blank line and the column heads. Asserted first, since the indexing below would otherwise run
  // past the end.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], "  Model Class:                                        LP");
  EXPECT_EQ(lines[2], "  Total scenarios/leaf nodes:                         16");
  EXPECT_EQ(lines[3], "  Total random variables:                              2");
  EXPECT_EQ(lines[4], "  Total stages:                                        3");
  EXPECT_EQ(lines[6], "                                     Core          Deteq");
  EXPECT_EQ(lines[7], "  Total variables:                    120           1920");
  EXPECT_EQ(lines[15], "  Nonlinear nonzeros:                   0              0");
}

TEST_F(ModelStats, ClassesAndTerseMode) {
  // Classes 0 and 13 have no name and print dots. The name is right-aligned in eight places:
  // MISOCP gets two blanks, the dots none. A name longer than eight would make the unsigned
  // padding count wrap around.
  const std::pair<int32_t, const char *> classes[] = {
      {0, "   . . ."}, {2, "PILP"}, {9, "MINLP"}, {12, "MISOCP"}, {13, "   . . ."}};
  for (const auto &[c, name] : classes) {
    e.tpo->MODSTAT[kStatClass] = c;
    EXPECT_EQ(print().front(), "  Model Class:" + std::string(34, ' ') +
                                   std::string(8 - std::strlen(name), ' ') + name);
  }
  // Terse mode drops the whole block, not just the class line.
  e.tpo->TERSEO = 1;
  EXPECT_TRUE(print().empty());
}

}  // namespace
