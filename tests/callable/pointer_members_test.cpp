// Set members read from the caller's memory by "@POINTER(" in a SETS section: plain names, a
// range, tuples of a derived set, and names whose count does not fit the set's dimension.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "callable_fixture.h"
#include "engine/core/engine_init.h"
#include "engine/core/model_tables.h"
#include "engine/core/model_text.h"
#include "engine/core/names.h"
#include "engine/core/tpotype.h"
#include "engine/core/workmem.h"
#include "engine/language/ilist.h"
#include "engine/language/model_compiler.h"

namespace {

// Compiles SETS sections whose members come from registered text buffers, then reads the sets back
// from the engine's tables. Buffers are registered in env before compile runs, since the scripts
// name them by number; compile hands env to the engine as its host context. members may be called
// only after a compile, because it searches the work memory that compile sets up. A failed compile
// is judged by its status and by the message fields left in the engine state.
class PointerMembers : public CallableTest {
 protected:
  // Compiles the lines (and END) in an engine whose host context is this environment; the
  // status of the first unit that failed, or 0.
  int32_t compile(const std::vector<std::string> &lines) {
    INIT(tpo_);
    memory_.assign(400000, 0);
    // Must follow assign, which may reallocate and leave an older address dangling.
    work_ = memory_.data();
    // Has to precede INTMEM, which is given the area without its size.
    tpo_->BLK.MEMTOTAL = static_cast<int64_t>(memory_.size());
    INTMEM(work_, tpo_);
    tpo_->WORKADDR = work_;
    tpo_->HOSTCTX = env;
    int32_t status = 0;
    NEWMOD(work_, tpo_, &status);
    EXPECT_EQ(startModelText(work_, tpo_), TextStatus::kDone);
    for (const std::string &l : lines)
      EXPECT_EQ(appendModelLine(work_, tpo_, l), TextStatus::kDone);
    EXPECT_EQ(appendModelLine(work_, tpo_, "END"), TextStatus::kDone);
    tpo_->CMPLINE = 1;
    EXPECT_EQ(startIlist(work_, tpo_), 0);
    int32_t state = kCompilerFirstState, nerr = 0;
    // Stops as soon as a unit reports an error, so nerr and the message fields still describe that
    // unit. The bound of 20 passes keeps a state that never reaches the end from looping forever.
    for (int32_t u = 0; u < 20 && nerr == 0 && state != kCompilerEndState; ++u) {
      int32_t errpos = 0, calc = 0, submodel = 0;
      const int32_t outline = 0;
      COMPILER(work_, tpo_, &state, &errpos, &calc, &submodel, &outline, &nerr);
    }
    return nerr;
  }
  int pointer(std::string &text) {
    int number = 0;
    // Only the text's own bytes are registered, without a terminator, and the caller's string has
    // to outlive the compile.
    EXPECT_EQ(ZKsetPointerSizeTpo(env, text.data(), static_cast<long long>(text.size()), &number),
              TPO_OK);
    return number;
  }
  std::vector<std::string> members(const std::string &name) {
    std::string padded = name;
    // Names are looked up at the fixed width kNameLen, filled up with blanks.
    padded.resize(kNameLen, ' ');
    int32_t kind = 0, g = 0;
    FNDSYM(work_, tpo_, padded.c_str(), &kind, &g);
    std::vector<std::string> out;
    // At least one component is read for each member, even where the reported dimension is 0.
    const int32_t d = std::max(setDimension(work_, tpo_, g), 1);
    for (int32_t m = 1; m <= setMembers(work_, tpo_, g); ++m) {
      std::string member;
      for (int32_t c = 1; c <= d; ++c)
        member += (c > 1 ? "." : "") + memberComponentName(work_, tpo_, g, m, c);
      out.push_back(member);
    }
    return out;
  }
  TPOTYPE *tpo() { return tpo_; }

 private:
  // Owns the engine state and must stay ahead of tpo_, which is initialised from it.
  std::unique_ptr<TPOTYPE> state_ = std::make_unique<TPOTYPE>();
  TPOTYPE *tpo_ = state_.get();
  std::vector<WORKAREA> memory_;
  WORKAREA *work_ = nullptr;
};

TEST_F(PointerMembers, NamesRangesAndTuples) {
  std::string names = "north\nsouth\neast\n";
  // Expands to X1, X2, X3 and X4.
  std::string range = "X1\n..\nX4\n";
  // Four names over two dimensions make two members; the other pairings of S and T stay out of L.
  std::string tuples = "NORTH\nX2\nEAST\nX4\n";
  ASSERT_EQ(pointer(names), 1);
  ASSERT_EQ(pointer(range), 2);
  ASSERT_EQ(pointer(tuples), 3);
  ASSERT_EQ(compile({"SETS:", "S / @POINTER(1) /;", "T / @POINTER(2) /;",
                     "L(S, T) / @POINTER(3) /;", "ENDSETS"}),
            0);
  EXPECT_EQ(members("S"), (std::vector<std::string>{"NORTH", "SOUTH", "EAST"}));
  EXPECT_EQ(members("T"), (std::vector<std::string>{"X1", "X2", "X3", "X4"}));
  EXPECT_EQ(members("L"), (std::vector<std::string>{"NORTH.X2", "EAST.X4"}));
}

TEST_F(PointerMembers, CountsThatDoNotFitTheDimension) {
  std::string names = "A\nB\n";
  std::string odd = "A\nB\nA\n";
  std::string stranger = "A\nQ\n";
  ASSERT_EQ(pointer(names), 1);
  ASSERT_EQ(pointer(odd), 2);
  ASSERT_EQ(pointer(stranger), 3);
  // Three names leave the second pair half filled; the message gives the 3 names and the next even
  // count, 4.
  EXPECT_EQ(compile({"SETS:", "S / @POINTER(1) /;", "L(S, S) / @POINTER(2) /;", "ENDSETS"}), 153);
  EXPECT_EQ(tpo()->MSGINT[2], 3);
  EXPECT_EQ(tpo()->MSGINT[3], 4);
  // The pointers are still registered after the first compile. Here the pair is complete, but Q is
  // missing from S, and the message names it.
  EXPECT_EQ(compile({"SETS:", "S / @POINTER(1) /;", "L(S, S) / @POINTER(3) /;", "ENDSETS"}), 149);
  EXPECT_EQ(std::string(tpo()->MSGTEXT2, 2), "Q ");
}

}  // namespace
