// What a solve says and to whom: nothing on the process's standard output or error at any print
// level, the outside simplex's report lines through the model's log routine from LP print level
// 2, none below, the closing statistics from level 1; and refused memory during a solve ends in
// 2001 with the model still solvable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/solution_records.h"
#include "nlp/nlp_params.h"
#include "tests/support/test_heap.h"
#include "tests/support/tiny_lp.h"

namespace {

std::vector<std::string> g_lines;
int collect(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

// Runs `body` with file descriptors 1 and 2 sent to a temporary file; returns what was written.
template <typename Body>
std::string captured_output(Body body) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::FILE *sink = std::tmpfile();
  int saved_out = dup(1), saved_err = dup(2);
  dup2(fileno(sink), 1);
  dup2(fileno(sink), 2);
  body();
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  std::string text;
  std::rewind(sink);
  for (int c; (c = std::fgetc(sink)) != EOF;) text += static_cast<char>(c);
  std::fclose(sink);
  return text;
}

struct SolveOutputTest : ModelFixture {};

TEST_F(SolveOutputTest, NothingReachesStandardOutputAtAnyPrintLevel) {
  for (int level : {0, 2, 5}) {
    fresh();
    ASSERT_EQ(load_tiny_lp(model, random_lp(30, 40, 5)), 0);
    model->lp_params->lp_printlevel = level;
    int rc = -1;
    EXPECT_EQ(captured_output([&] { rc = ZKoptimize(model, 1, nullptr); }), "") << level;
    EXPECT_EQ(rc, 0);
  }
}

TEST_F(SolveOutputTest, TheSimplexReportGoesToTheLogRoutineFromPrintLevelTwo) {
  struct Case {
    int level;
    bool lines;
  };
  for (Case c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
    fresh();
    ASSERT_EQ(load_tiny_lp(model, random_lp(30, 40, 5)), 0);
    ASSERT_EQ(ZKsetModelLogfunc(model, collect, nullptr), 0);
    model->lp_params->lp_printlevel = c.level;
    model->nlp_params->nlp_printlevel = 0;
    g_lines.clear();
    ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
    bool engine_lines = false, closing_lines = false;
    for (const std::string &line : g_lines) {
      engine_lines |= line.find("objective value") != std::string::npos;
      closing_lines |= line.rfind("\nUsed Method", 0) == 0;
    }
    EXPECT_EQ(engine_lines, c.lines) << c.level;
    // From print level 1 the solve closes with its statistics lines.
    EXPECT_EQ(closing_lines, c.level > 0) << c.level;
  }
}

TEST_F(SolveOutputTest, RefusedMemoryEndsInOutOfMemoryAndTheNextSolveSucceeds) {
  for (int nth = 1;; ++nth) {
    fresh();
    ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
    int rc = 0;
    {
      RefusingHeap heap(nth);
      rc = ZKoptimize(model, 2, nullptr);
    }
    ASSERT_TRUE(rc == 0 || rc == ZKERR_OUT_OF_MEMORY) << nth << ": " << rc;
    if (rc == ZKERR_OUT_OF_MEMORY) {
      EXPECT_EQ(model->last_solve_error, ZKERR_OUT_OF_MEMORY);
    }
    int status = -1;
    ASSERT_EQ(ZKoptimize(model, 2, &status), 0) << nth;
    EXPECT_EQ(status, kSolStatusBasicOptimal);
    EXPECT_NEAR(model->lp_solution->pobj, 16.0, 1e-9);
    if (rc == 0) break;
  }
}

}  // namespace
