// Data read from the caller's memory: set members by "@POINTER(" in a SETS section (plain names,
// a range, tuples of a derived set, names whose count does not fit the set's dimension), and the
// members and values of data statements from the pointers their arguments name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "callable_fixture.h"
#include "engine/commands/engine_entry.h"
#include "engine/core/engine_init.h"
#include "engine/core/model_tables.h"
#include "engine/core/model_text.h"
#include "engine/core/names.h"
#include "engine/core/tpotype.h"
#include "engine/core/workmem.h"
#include "engine/language/ilist.h"
#include "engine/language/model_compiler.h"
#include "engine/language/pointer_data.h"

namespace {

// Compiles small model texts in an engine state of its own and checks what the engine reads from
// memory registered in the test environment. A test registers its buffers first, and their
// numbers, counted from 1, stand in the script as @POINTER arguments or go as text to PTRMEMB and
// PTRVALS. compile then builds the model, and the lookups work on what it left in the work memory.
// The pointer table belongs to env, so it outlasts a second compile in the same test, while each
// compile clears the work memory and makes earlier symbol indexes stale.
class PointerMembers : public CallableTest {
 protected:
  // Compiles the lines (and END) in an engine whose host context is this environment; the
  // status of the first unit that failed, or 0.
  int32_t compile(const std::vector<std::string> &lines) {
    INIT(tpo_);
    // The address is taken after assign because assign may move the storage. Refilling with zeros
    // also keeps a second compile in the same test from seeing the first model's data.
    memory_.assign(400000, 0);
    work_ = memory_.data();
    // INTMEM receives only the work area and the state, so the size of the area must be recorded
    // here before that call.
    tpo_->BLK.MEMTOTAL = static_cast<int64_t>(memory_.size());
    INTMEM(work_, tpo_);
    tpo_->WORKADDR = work_;
    // The engine reaches the registered buffers through this context, so it has to be set before
    // COMPILER meets an @POINTER.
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
    // Each pass compiles one unit and carries state on to the next. The loop ends at the first
    // error, at the end state or after 20 passes; the last case also returns 0, so test models
    // must stay short.
    for (int32_t u = 0; u < 20 && nerr == 0 && state != kCompilerEndState; ++u) {
      int32_t errpos = 0, calc = 0, submodel = 0;
      const int32_t outline = 0;
      COMPILER(work_, tpo_, &state, &errpos, &calc, &submodel, &outline, &nerr);
    }
    return nerr;
  }
  // The buffer is registered by address, with its length in bytes and no terminator counted. The
  // string must therefore stay alive and unchanged in size until the compile or call that reads
  // it.
  int pointer(std::string &text) {
    int number = 0;
    EXPECT_EQ(ZKsetPointerSizeTpo(env, text.data(), static_cast<long long>(text.size()), &number),
              TPO_OK);
    return number;
  }
  std::vector<std::string> members(const std::string &name) {
    std::string padded = name;
    // FNDSYM gets no length, so the name is filled with blanks to the fixed width kNameLen.
    padded.resize(kNameLen, ' ');
    int32_t kind = 0, g = 0;
    FNDSYM(work_, tpo_, padded.c_str(), &kind, &g);
    std::vector<std::string> out;
    // A dimension reported below 1 is raised to 1, so that every member yields at least one
    // component.
    const int32_t d = std::max(setDimension(work_, tpo_, g), 1);
    for (int32_t m = 1; m <= setMembers(work_, tpo_, g); ++m) {
      std::string member;
      // Components are joined by dots: the first member of L(S, T), with components NORTH and X2,
      // becomes "NORTH.X2".
      for (int32_t c = 1; c <= d; ++c)
        member += (c > 1 ? "." : "") + memberComponentName(work_, tpo_, g, m, c);
      out.push_back(member);
    }
    return out;
  }
  TPOTYPE *tpo() { return tpo_; }
  WORKAREA *work() { return work_; }
  int32_t symbol(const std::string &name) {
    std::string padded = name;
    padded.resize(kNameLen, ' ');
    int32_t kind = 0, k = 0;
    FNDSYM(work_, tpo_, padded.c_str(), &kind, &k);
    return k;
  }

 private:
  // Declared before tpo_ because members are initialised in declaration order and tpo_ takes its
  // value from this owner.
  std::unique_ptr<TPOTYPE> state_ = std::make_unique<TPOTYPE>();
  TPOTYPE *tpo_ = state_.get();
  std::vector<WORKAREA> memory_;
  WORKAREA *work_ = nullptr;
};

TEST_F(PointerMembers, NamesRangesAndTuples) {
  // Lower case on purpose: the members are expected back in upper case.
  std::string names = "north\nsouth\neast\n";
  // The line ".." between two names stands for the names between them, so three lines give the
  // four members X1 to X4.
  std::string range = "X1\n..\nX4\n";
  // L has dimension 2, so the four lines are taken in pairs: NORTH with X2, then EAST with X4.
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
  // Three names cannot fill pairs. The message integers hold 3, the names in the buffer, and 4,
  // the next multiple of the dimension 2.
  EXPECT_EQ(compile({"SETS:", "S / @POINTER(1) /;", "L(S, S) / @POINTER(2) /;", "ENDSETS"}), 153);
  EXPECT_EQ(tpo()->MSGINT[2], 3);
  EXPECT_EQ(tpo()->MSGINT[3], 4);
  // The count fits here, but Q is no member of the parent set S, so the status differs and the
  // message text carries the name, followed by a blank.
  EXPECT_EQ(compile({"SETS:", "S / @POINTER(1) /;", "L(S, S) / @POINTER(3) /;", "ENDSETS"}), 149);
  EXPECT_EQ(std::string(tpo()->MSGTEXT2, 2), "Q ");
}

TEST_F(PointerMembers, MembersOfADataStatement) {
  std::string names = "A\n\nB\nC\n";
  std::string pair = "A\nB\nC\n";
  ASSERT_EQ(pointer(names), 1);
  ASSERT_EQ(pointer(pair), 2);
  // S and L are declared without members so that PTRMEMB can supply them; U already has one, for
  // the refusal below.
  ASSERT_EQ(compile({"SETS:", "S;", "T / A B C /;", "L(T, T);", "U / X /;", "ENDSETS"}), 0);
  // The blanks around the number belong to the argument and count in its length of 3; the call
  // must still find pointer 1.
  const char *one[] = {" 1 "};
  const int32_t lengths[] = {3};
  const int32_t arguments = 1, columns = 1;
  int32_t set = symbol("S");
  int32_t block = 0, count = 0, status = -1;
  PTRMEMB(work(), tpo(), &columns, lengths, one, &arguments, &set, &block, &count, &status);
  EXPECT_EQ(status, kPtrMembDone);
  EXPECT_EQ(count, 3);  // the blank line is dropped
  // The second name kept starts 64 bytes into the block, and it is B because the blank line takes
  // up no entry.
  EXPECT_EQ(std::string(blkBytes(work(), tpo(), block) + 64, 2), "B ");
  set = symbol("L");
  const char *two[] = {"2"};
  const int32_t two_columns = 2, one_length[] = {1};
  PTRMEMB(work(), tpo(), &two_columns, one_length, two, &arguments, &set, &block, &count, &status);
  // Pointer 2 holds three names, which do not divide into rows of two columns.
  EXPECT_EQ(status, kPtrMembBadCount);
  struct Case {
    std::string text;
    int32_t set_columns;
    std::string set;
    int32_t status;
  };
  // In turn: a number that is not whole, two columns for the one-dimensional S, a set that already
  // has members, and a pointer number beyond the two registered.
  for (const Case &c : std::vector<Case>{{"1.5", 1, "S", kPtrMembBadArguments},
                                         {"1", 2, "S", kPtrMembBadArguments},
                                         {"1", 1, "U", kPtrMembHasMembers},
                                         {"7", 1, "S", kPtrMembHostFailed}}) {
    const char *text[] = {c.text.c_str()};
    const int32_t length[] = {static_cast<int32_t>(c.text.size())};
    set = symbol(c.set);
    PTRMEMB(work(), tpo(), &c.set_columns, length, text, &arguments, &set, &block, &count, &status);
    EXPECT_EQ(status, c.status) << c.text << " " << c.set;
  }
}

TEST_F(PointerMembers, ValuesOfTargetsFromOneOrSeveralPointers) {
  double by_member[] = {1, 10, 2, 20, 3, 30};  // X and Y of member 1, then of member 2 ...
  double y[] = {7, 8, 9};
  double scalar = 5;
  int number = 0;
  // Sizes are in bytes, and the order of these three calls fixes the numbers 1, 2 and 3 used as
  // arguments below.
  ASSERT_EQ(ZKsetPointerSizeTpo(env, by_member, sizeof by_member, &number), TPO_OK);
  ASSERT_EQ(ZKsetPointerSizeTpo(env, y, sizeof y, &number), TPO_OK);
  ASSERT_EQ(ZKsetPointerSizeTpo(env, &scalar, sizeof scalar, &number), TPO_OK);
  ASSERT_EQ(compile({"SETS:", "S / A B C /: X, Y;", "T / P Q R /: Z;", "ENDSETS", "DATA:", "N = 1;",
                     "ENDDATA"}),
            0);
  // Runs PTRVALS and returns the values of its block, one target after another. objects and kinds
  // run in parallel; the calls below pass 4 with attributes and 0 with the scalar N.
  const auto read = [&](std::vector<std::string> args, std::vector<int32_t> objects,
                        std::vector<int32_t> kinds, int32_t *status) {
    // These point into args, which is held by value and so lives until the call is over.
    std::vector<const char *> texts;
    std::vector<int32_t> lengths;
    for (const std::string &a : args) {
      texts.push_back(a.c_str());
      lengths.push_back(static_cast<int32_t>(a.size()));
    }
    const int32_t targets = static_cast<int32_t>(objects.size());
    const int32_t arguments = static_cast<int32_t>(args.size());
    int32_t block = 0, count = 0;
    PTRVALS(work(), tpo(), &targets, lengths.data(), texts.data(), &arguments, objects.data(),
            kinds.data(), &block, &count, status);
    std::vector<double> out;
    for (int32_t k = 1; k <= count; ++k) out.push_back(getBlkDbl(work(), tpo(), block, k));
    return out;
  };
  const int32_t x = symbol("X"), yy = symbol("Y"), z = symbol("Z"), n = symbol("N");
  int32_t status = -1;
  // One pointer serving two attributes is read member by member, X then Y, but the result is
  // regrouped by target: 1, 2, 3 for X and 10, 20, 30 for Y.
  EXPECT_EQ(read({"1"}, {x, yy}, {4, 4}, &status), (std::vector<double>{1, 2, 3, 10, 20, 30}));
  EXPECT_EQ(status, kPtrValsDone);
  // With one pointer per target, each supplies its own target's values: three for Y and a single
  // one for N.
  EXPECT_EQ(read({"2", "3"}, {yy, n}, {4, 0}, &status), (std::vector<double>{7, 8, 9, 5}));
  EXPECT_EQ(status, kPtrValsDone);
  // One pointer for attributes of two sets, even of the same size.
  read({"1"}, {x, z}, {4, 4}, &status);
  EXPECT_EQ(status, kPtrValsMixedSets);
  read({"1", "2", "3"}, {x, yy}, {4, 4}, &status);
  // Three pointers for two targets are neither one shared pointer nor one for each target.
  EXPECT_EQ(status, kPtrValsBadArguments);
  // The caller's memory is shorter than the values asked for.
  read({"3"}, {x}, {4}, &status);
  // Pointer 3 covers one double, 8 bytes, while X over three members needs 24.
  EXPECT_EQ(status, kPtrValsBadArguments);
}

}  // namespace
