// Parameter files: writing a model's parameters, reading them back into models and
// environments, and the loaders' matching rules.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api/param_index.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

namespace fs = std::filesystem;

// A final newline adds no empty line, so the size is the number of lines written. A file that
// cannot be opened yields none.
std::vector<std::string> read_lines(const fs::path &path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A trailing comma adds no empty field: "a,b," gives two. This is why the rows of the companion
// file, which end in a comma, still split into as many fields as there are parameters.
std::vector<std::string> split_fields(const std::string &row) {
  std::vector<std::string> fields;
  std::stringstream in(row);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

// The temporary stream is closed at the end of the statement, so the text is on disk before a
// loader opens the file.
void write_file(const fs::path &path, const std::string &text) {
  std::ofstream(path) << text;
}

// A double as a parameter file holds it: 6 significant digits.
double as_written(double value) {
  char text[32];
  // 12.345678 becomes 12.3457 and 12345678.9 becomes 1.23457e+07. to_chars writes no terminating
  // zero, so its end pointer bounds the parse below.
  auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
  double back = 0;
  std::from_chars(text, end, back);
  return back;
}

// The line of the MIP cut-off objective when every public parameter is written.
size_t position_of_cutoff() {
  for (int i = 0; i < kParamTableCount; ++i)
    if (ParamTable[i].id == ZK_DPARAM_MIP_CUTOFFOBJ) return static_cast<size_t>(i);
  return 0;
}

struct LogLines {
  std::string text;
};

// Joins the pieces it receives, so the tests compare whole texts and do not depend on how the
// library splits them.
int collect_log(void *, const char *line, void *user_data) {
  static_cast<LogLines *>(user_data)->text += line;
  return 0;
}

class ParamFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/zk_param_file_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    int rc = -1;
    env_ = ZKcreateEnv(&rc, nullptr);
    ASSERT_EQ(rc, 0);
    model_ = new_model();
  }
  void TearDown() override {
    // The loop variable is a copy, so the pointers left in extra_ are stale afterwards; nothing
    // uses them again.
    for (SolverModel *m : extra_) ZKdeleteModel(&m);
    ZKdeleteModel(&model_);
    ZKdeleteEnv(&env_);
    fs::remove_all(dir_);
  }

  SolverModel *new_model() {
    int rc = -1;
    SolverModel *m = ZKcreateModel(env_, &rc);
    EXPECT_EQ(rc, 0);
    return m;
  }
  // For tests that need several models: the fixture keeps the pointer and deletes the model in
  // TearDown.
  SolverModel *another_model() {
    extra_.push_back(new_model());
    return extra_.back();
  }
  std::string path(const std::string &name) { return (dir_ / name).string(); }
  int model_int(SolverModel *m, int id) {
    int value = 0;
    EXPECT_EQ(ZKgetModelIntParameter(m, id, &value), 0) << id;
    return value;
  }

  fs::path dir_;
  SolverEnv *env_ = nullptr;
  SolverModel *model_ = nullptr;
  std::vector<SolverModel *> extra_;
};

TEST_F(ParamFile, NewModelWritesEveryReadableParameter) {
  ASSERT_EQ(ZKwriteModelParameter(model_, path("run.par").c_str()), 0);
  const std::vector<std::string> lines = read_lines(path("run.par"));
  ASSERT_EQ(lines.size(), 267u);  // the MIP cut-off objective has no value yet
  // The name is padded to 42 characters: 18 for this one plus 24 blanks. The separator takes
  // columns 42 to 44, and the value starts at 45.
  EXPECT_EQ(lines[0], std::string("ZK_IPARAM_OBJSENSE") + std::string(24, ' ') + " = 1");
  for (const std::string &line : lines) {
    EXPECT_EQ(line.substr(42, 3), " = ") << line;
    EXPECT_NE(line[0], ' ');
  }
  // The companion name drops "par" but keeps the dot, so run.par gives run._param.csv. It holds
  // one row of names and one of values, in the order of the main file.
  const std::vector<std::string> rows = read_lines(path("run._param.csv"));
  ASSERT_EQ(rows.size(), 2u);
  const std::vector<std::string> names = split_fields(rows[0]);
  const std::vector<std::string> values = split_fields(rows[1]);
  ASSERT_EQ(names.size(), 267u);
  ASSERT_EQ(values.size(), 267u);
  EXPECT_EQ(rows[0].back(), ',');
  EXPECT_EQ(rows[1].back(), ',');
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name = lines[i].substr(0, 42);
    // Removes the padding, since the companion file holds the bare names.
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_EQ(names[i], name);
    EXPECT_EQ(values[i], lines[i].substr(45));
  }

  // Once the cut-off has a value its line appears at its place in the table, and the count goes
  // from 267 to 268.
  ASSERT_EQ(ZKsetModelDouParameter(model_, ZK_DPARAM_MIP_CUTOFFOBJ, 1e30), 0);
  ASSERT_EQ(ZKwriteModelParameter(model_, path("run.par").c_str()), 0);
  const std::vector<std::string> all = read_lines(path("run.par"));
  ASSERT_EQ(all.size(), 268u);
  EXPECT_EQ(all[position_of_cutoff()],
            std::string("ZK_DPARAM_MIP_CUTOFFOBJ") + std::string(19, ' ') + " = 1e+30");
}

TEST_F(ParamFile, CompanionNameComesFromTheLastPathComponent) {
  fs::create_directory(dir_ / "out.d");
  ASSERT_EQ(ZKwriteModelParameter(model_, path("settings").c_str()), 0);
  EXPECT_TRUE(fs::exists(dir_ / "settings_param.csv"));
  // The dot in the directory name must not be taken for the start of an extension.
  ASSERT_EQ(ZKwriteModelParameter(model_, path("out.d/run").c_str()), 0);
  EXPECT_TRUE(fs::exists(dir_ / "out.d/run_param.csv"));
  EXPECT_FALSE(fs::exists(dir_ / "out._param.csv"));
}

TEST_F(ParamFile, WriteFailuresAreReported) {
  EXPECT_EQ(ZKwriteModelParameter(nullptr, path("a.par").c_str()), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKwriteModelParameter(model_, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKwriteModelParameter(model_, path("missing/a.par").c_str()), ZKERR_CANNOT_OPEN_FILE);
  // A directory with the companion's name makes opening that file for writing fail.
  fs::create_directory(dir_ / "b._param.csv");  // the companion cannot be created
  std::ofstream(dir_ / "b.par") << "old\n";
  EXPECT_EQ(ZKwriteModelParameter(model_, path("b.par").c_str()), ZKERR_CANNOT_OPEN_FILE);
  // The 4 bytes are "old" and its newline: the main file must not be truncated before the
  // companion is known to open.
  EXPECT_EQ(fs::file_size(dir_ / "b.par"), 4u) << "the old file is kept";
  // A file that opens but cannot take the text is no saved file.
  fs::create_symlink("/dev/full", dir_ / "full.par");
  // /dev/full opens normally and fails on writing with "no space left", so the error shows up only
  // if the writer checks the result of its output.
  EXPECT_EQ(ZKwriteModelParameter(model_, path("full.par").c_str()), ZKERR_CANNOT_OPEN_FILE);
}

TEST_F(ParamFile, ReadingBackRestoresEveryValue) {
  // Values away from the defaults, in every block and of both kinds.
  ASSERT_EQ(ZKsetModelIntParameter(model_, 22, -1), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model_, 41, 3), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model_, 60, 12.345678), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model_, 305, 1.23456789e-6), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model_, 322, -987654.321), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model_, 416, 2), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model_, 4900, -0.25), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model_, 552, 3), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model_, 607, 5), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model_, 641, 12345678.9), 0);
  ASSERT_EQ(ZKwriteModelParameter(model_, path("run.par").c_str()), 0);

  SolverModel *copy = another_model();
  EXPECT_EQ(ZKreadModelParameter(copy, path("run.par").c_str()), 0);
  for (int i = 0; i < kParamTableCount; ++i) {
    const ParamDescriptor &d = ParamTable[i];
    // A size of 4 marks an integer parameter; the others in this table are doubles.
    if (d.size == 4) {
      int a = 0, b = 0;
      ASSERT_EQ(ZKgetModelIntParameter(model_, d.id, &a), 0) << d.name;
      ASSERT_EQ(ZKgetModelIntParameter(copy, d.id, &b), 0) << d.name;
      EXPECT_EQ(b, a) << d.name;
    } else {
      double a = 0, b = 0;
      ASSERT_EQ(ZKgetModelDouParameter(model_, d.id, &a), 0) << d.name;
      ASSERT_EQ(ZKgetModelDouParameter(copy, d.id, &b), 0) << d.name;
      // Doubles lose digits in the file, so the copy is compared with the rounded value, not with
      // the original.
      EXPECT_EQ(b, as_written(a)) << d.name;
    }
  }
  // Of a pair sharing one value, the later line (the double one) decides.
  double limit = 0;
  // The integer line carries 12 and the double one 12.3457; loaded in the other order, the
  // fraction would be lost.
  ASSERT_EQ(ZKgetModelDouParameter(copy, 60, &limit), 0);
  EXPECT_EQ(limit, 12.3457);
}

TEST_F(ParamFile, LoaderMatchesNamesExactly) {
  struct Case {
    std::string text;
    int id;
    int expected;
  };
  // Cases whose line must not match expect these untouched values.
  const int prelevel = model_int(model_, 303);
  const int printlevel = model_int(model_, 35);
  // A name must be the first thing on its line apart from blanks, match in full and in case, and
  // be followed by "=". PRELEVEL_TREE therefore does not set PRELEVEL. The first line with a value
  // wins, so 4 beats a later 3, but a line with nothing after "=" is passed over. Integers drop
  // their fraction: 7.9 gives 7.
  const Case cases[] = {
      {"ZK_IPARAM_MIP_PRELEVEL_TREE = 5\n", 351, 5},
      {"ZK_IPARAM_MIP_PRELEVEL_TREE = 5\n", 303, prelevel},
      {"   ZK_IPARAM_LP_PRINTLEVEL   =    2\n", 35, 2},
      {"\tZK_IPARAM_LP_PRINTLEVEL=2", 35, 2},
      {"set ZK_IPARAM_LP_PRINTLEVEL = 2\n", 35, printlevel},
      {"ZK_IPARAM_LP_PRINTLEVEL = \nZK_IPARAM_LP_PRINTLEVEL = 3\n", 35, 3},
      {"ZK_IPARAM_LP_PRINTLEVEL = 4\nZK_IPARAM_LP_PRINTLEVEL = 3\n", 35, 4},
      {"zk_iparam_lp_printlevel = 2\n", 35, printlevel},
      {"ZK_IPARAM_LP_PRINTLEVEL 2\n", 35, printlevel},
      {"ZK_IPARAM_LP_PRINTLEVEL = +6\n", 35, 6},
      {"ZK_IPARAM_LP_PRINTLEVEL = 7.9\n", 35, 7},
      {"ZK_IPARAM_LP_PRINTLEVEL = many\n", 35, printlevel},  // no number: unchanged
      {"ZK_IPARAM_LP_PRINTLEVELS = 3\n", 35, printlevel},
      {"ZK_IPARAM_NO_SUCH_SETTING = 3\nZK_IPARAM_LP_PRINTLEVEL = 4\n", 35, 4},
  };
  for (const Case &c : cases) {
    // A new model for each case, so that no value leaks into the next.
    SolverModel *m = another_model();
    write_file(dir_ / "one.par", c.text);
    EXPECT_EQ(ZKreadModelParameter(m, path("one.par").c_str()), 0) << c.text;
    EXPECT_EQ(model_int(m, c.id), c.expected) << c.text;
  }
}

TEST_F(ParamFile, LoaderReadsDoublesAndLongLines) {
  // The 300-character line has to be passed over as a whole for the settings below it to be found.
  write_file(dir_ / "d.par", std::string(300, 'x') + "\nZK_DPARAM_MIP_INTTOL = 1.5e-7\n" +
                                 "ZK_DPARAM_SOLVER_TIMLMT=  2.5E+1\n");
  EXPECT_EQ(ZKreadModelParameter(model_, path("d.par").c_str()), 0);
  double value = 0;
  EXPECT_EQ(ZKgetModelDouParameter(model_, 305, &value), 0);
  EXPECT_EQ(value, 1.5e-7);
  EXPECT_EQ(ZKgetModelDouParameter(model_, 60, &value), 0);
  EXPECT_EQ(value, 25.0);
}

TEST_F(ParamFile, RefusedValuesKeepTheirParameter) {
  write_file(dir_ / "sense.par", "ZK_IPARAM_OBJSENSE = 0\n");
  // The setter's own code comes back through the loader.
  EXPECT_EQ(ZKreadModelParameter(model_, path("sense.par").c_str()), ZKERR_BAD_OBJECTIVE_SENSE);
  EXPECT_EQ(model_int(model_, 22), 1);
  // The code of the last parameter set wins.
  write_file(dir_ / "two.par", "ZK_IPARAM_OBJSENSE = 0\nZK_IPARAM_LP_PRELEVEL = 2\n");
  // The refused first line is hidden by the later success, so a result of 0 does not prove that
  // every line was accepted.
  EXPECT_EQ(ZKreadModelParameter(model_, path("two.par").c_str()), 0);
  EXPECT_EQ(model_int(model_, 41), 2);
}

TEST_F(ParamFile, MissingFileChangesNothing) {
  const int before = model_int(model_, 41);
  // A file that does not exist counts as success, so the caller cannot tell it from one without
  // settings. Only null arguments are errors.
  EXPECT_EQ(ZKreadModelParameter(model_, path("absent.par").c_str()), 0);
  EXPECT_EQ(model_int(model_, 41), before);
  EXPECT_EQ(ZKreadEnvParameter(env_, path("absent.par").c_str()), 0);
  EXPECT_EQ(ZKreadModelParameter(model_, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKreadEnvParameter(nullptr, path("absent.par").c_str()), ZKERR_NULL_POINTER);
}

TEST_F(ParamFile, EnvironmentTakesWhatItKnows) {
  ASSERT_EQ(ZKsetModelIntParameter(model_, 41, 3), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model_, 370, 99.0), 0);
  ASSERT_EQ(ZKwriteModelParameter(model_, path("run.par").c_str()), 0);
  // Model-only and stochastic lines are refused; the last one found decides the result.
  EXPECT_EQ(ZKreadEnvParameter(env_, path("run.par").c_str()), ZKERR_PARAMETER_OUT_OF_RANGE);
  int level = 0;
  EXPECT_EQ(ZKgetEnvIntParameter(env_, 41, &level), 0);
  EXPECT_EQ(level, 3);
  double limit = 0;
  EXPECT_EQ(ZKgetEnvDouParameter(env_, 370, &limit), 0);
  EXPECT_EQ(limit, 99.0);
}

TEST_F(ParamFile, LoadersLogWhatTheySet) {
  LogLines log;
  ASSERT_EQ(ZKsetModelLogfunc(model_, collect_log, &log), 0);
  write_file(dir_ / "log.par",
             "ZK_IPARAM_LP_PRELEVEL = 2\nZK_IPARAM_OBJSENSE = -1\nZK_DPARAM_MIP_INTTOL = 2e-6\n");
  EXPECT_EQ(ZKreadModelParameter(model_, path("log.par").c_str()), 0);
  // The objective sense is set as well but leaves no line in the log.
  EXPECT_EQ(log.text, "\nReading model parameters from " + path("log.par") +
                          "\n\nLP presolve level: 2\nUsing MIP integrality tolerance: 2.0e-06\n\n");

  LogLines env_log;
  ASSERT_EQ(ZKsetEnvLogfunc(env_, collect_log, &env_log), 0);
  write_file(dir_ / "env.par", "ZK_IPARAM_LP_PRELEVEL = -2\nZK_IPARAM_MIP_PRELEVEL = 4\n");
  // The refusal appears in the log as a code in place of the value, while the call returns 0
  // because the last parameter succeeded.
  EXPECT_EQ(ZKreadEnvParameter(env_, path("env.par").c_str()), 0);
  EXPECT_EQ(env_log.text, "\nReading environment parameters from " + path("env.par") +
                              "\n\nLP presolve level: error=2024\nUsing MIP presolve level: 4\n\n");

  LogLines none;
  ASSERT_EQ(ZKsetModelLogfunc(model_, collect_log, &none), 0);
  write_file(dir_ / "quiet.par", "ZK_IPARAM_SPLEX_DUAL_PHASE = 1\n");  // has no description
  EXPECT_EQ(ZKreadModelParameter(model_, path("quiet.par").c_str()), 0);
  // With nothing described to report, only the heading is logged, without the blank lines that
  // surround the settings in the texts above.
  EXPECT_EQ(none.text, "\nReading model parameters from " + path("quiet.par") + "\n");
}

TEST_F(ParamFile, LoaderStopsAtADescriptorOfUnknownSize) {
  const ParamDescriptor table[] = {
      {41, "ZK_IPARAM_LP_PRELEVEL", nullptr, 4},
      {35, nullptr, nullptr, 4},  // no name: skipped
      {303, "ZK_IPARAM_MIP_PRELEVEL", nullptr, 3},
      {320, "ZK_IPARAM_MIP_PRINTLEVEL", nullptr, 4},
  };
  write_file(dir_ / "s.par", "ZK_IPARAM_LP_PRELEVEL = 2\nZK_IPARAM_MIP_PRINTLEVEL = 5\n");
  // Entries are handled in table order. The size of 3 stops the loader although the file has no
  // line for that name: the entry before it has been applied, and the one after it is not reached.
  EXPECT_EQ(ZKloadModelParameter(model_, path("s.par").c_str(), 4, table),
            ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(model_int(model_, 41), 2);
  EXPECT_NE(model_int(model_, 320), 5);
  EXPECT_EQ(ZKloadModelParameter(nullptr, path("s.par").c_str(), 1, table), ZKERR_NULL_POINTER);
}

}  // namespace
