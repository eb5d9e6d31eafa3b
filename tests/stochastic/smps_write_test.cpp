// Writing stochastic models: SMPS and SMPI file sets read back to the same model (the same
// information items and the same expected objective, also when the tree was not set up before
// the write, so that added outcomes are still changes to the core), the exact lines of the
// TIME and STOCH files, the scenario and deterministic-equivalent files, the debug file set of
// the solve, the composed file names and the C-source dump, compiled by the system's C compiler
// into a program that replays it on a fresh model.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/solver_model.h"
#include "model/stoc_record.h"
#include "stochastic/c_dump.h"
#include "stochastic/smps_write.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

const std::string kDir = std::string(ZK_TEST_FIXTURE_DIR) + "/stochastic/";

std::string text_of(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines_of(const std::string &path) {
  std::vector<std::string> lines;
  std::istringstream in(text_of(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool has_line(const std::vector<std::string> &lines, const std::string &line) {
  for (const std::string &l : lines)
    if (l == line) return true;
  return false;
}

// Runs the test body in the folder, back in the test's folder afterwards.
struct InFolder {
  explicit InFolder(const std::string &folder) : before(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(before); }
  std::filesystem::path before;
};

// The information items a file set fixes.
struct Items {
  std::vector<int> values;
  bool operator==(const Items &o) const { return values == o.values; }
};

struct SmpsWrite : ModelFixture {
  zktest::TempFolder folder;

  static int read(SolverModel *m, const std::string &base, bool mpi) {
    if (mpi)
      return ZKreadSMPIFile(m, (base + ".mpi").c_str(), (base + ".time").c_str(),
                            (base + ".stoch").c_str());
    return ZKreadSMPSFile(m, (base + ".cor").c_str(), (base + ".time").c_str(),
                          (base + ".stoch").c_str(), 0);
  }
  static int write(SolverModel *m, const std::string &base, bool mpi) {
    if (mpi)
      return ZKwriteSMPIFile(m, (base + ".mpi").c_str(), (base + ".time").c_str(),
                             (base + ".stoch").c_str());
    return ZKwriteSMPSFile(m, (base + ".cor").c_str(), (base + ".time").c_str(),
                           (base + ".stoch").c_str(), 0);
  }
  static Items items(SolverModel *m) {
    Items it;
    for (int item :
         {ZK_IINFO_STOC_NUM_STAGES, 2220, 2223, ZK_IINFO_NUM_SPARS, 2230, 2232, 2234, 2236}) {
      int value = -1;
      EXPECT_EQ(ZKgetStocInfo(m, item, -1, &value), 0) << item;
      it.values.push_back(value);
    }
    return it;
  }
  static double evobj(SolverModel *m) {
    int status = -1;
    EXPECT_EQ(ZKsolveSP(m, &status), 0);
    double value = NAN;
    EXPECT_EQ(ZKgetStocInfo(m, ZK_DINFO_STOC_EVOBJ, -1, &value), 0);
    return value;
  }
  SolverModel *another() {
    int error = -1;
    SolverModel *m = ZKcreateModel(env, &error);
    EXPECT_NE(m, nullptr);
    return m;
  }
};

double tolerance(double v) {
  return 1e-7 * std::max(1.0, std::fabs(v));
}

// Each set read, written (before any query set its tree up, and again after a solve) and read
// back: the same items and the same optimum.
TEST_F(SmpsWrite, FileSetsReadBackAsTheSameModel) {
  struct Case {
    const char *set;
    bool mpi;
    double evobj;
  };
  for (const Case &c :
       {Case{"app0110", false, 44.666666666666667}, Case{"smps/farmer", false, -108390},
        Case{"smps/newsvendor", false, -155}, Case{"smps/KandW3R", false, 2613},
        Case{"smps/bug", false, 0.5}, Case{"smps/newsvendor_mpi", true, -155}}) {
    for (bool after_solve : {false, true}) {
      fresh();
      ASSERT_EQ(read(model, kDir + c.set, c.mpi), 0) << c.set;
      if (after_solve) {
        EXPECT_NEAR(evobj(model), c.evobj, tolerance(c.evobj)) << c.set;
      }
      const std::string base = folder.file(after_solve ? "solved" : "read");
      ASSERT_EQ(write(model, base, c.mpi), 0) << c.set;
      SolverModel *back = another();
      ASSERT_EQ(read(back, base, c.mpi), 0) << c.set << " " << after_solve;
      EXPECT_TRUE(items(back) == items(model)) << c.set << " " << after_solve;
      EXPECT_NEAR(evobj(back), c.evobj, tolerance(c.evobj)) << c.set << " " << after_solve;
      ZKdeleteModel(&back);
    }
  }
}

// The lines of app0110's files as written before its tree is set up: its added outcomes keep
// their modify word.
TEST_F(SmpsWrite, TheLinesOfTheTimeAndStochFilesHaveTheirColumns) {
  ASSERT_EQ(read(model, kDir + "app0110", false), 0);
  const std::string time = folder.file("a.time"), stoch = folder.file("a.stoch");
  ASSERT_EQ(ZKwriteSMPSFile(model, nullptr, time.c_str(), stoch.c_str(), 0), 0);
  EXPECT_FALSE(std::filesystem::exists(folder.file("a.cor")));
  const std::vector<std::string> t = lines_of(time), s = lines_of(stoch);
  const std::vector<std::string> rulers = {
      "*000000001111111111222222222233333333334444444444555555555566",
      "*>>4>678901<34>678901<34>6789012345<789>123456<89>1234567890<"};
  for (const std::vector<std::string> *file : {&t, &s}) {
    ASSERT_GE(file->size(), 4u);
    EXPECT_EQ((*file)[0], rulers[0]);
    EXPECT_EQ((*file)[1], rulers[1]);
    EXPECT_EQ(file->back(), "ENDATA");
  }
  EXPECT_EQ(t[2], "TIME          APP");
  EXPECT_EQ(t[3], "PERIODS       LP");
  EXPECT_EQ(t[4], "    X00101    K01                      ROOT    ");
  EXPECT_EQ(s[2], "STOCH         APP");
  EXPECT_EQ(s[3], "SCENARIOS     DISCRETE                 ADD");
  EXPECT_EQ(s[4], " SC SCEN01    ROOT      0.1110000000   STAGE-2 ");
  EXPECT_EQ(s[5], "    RHS       D00102    -0.667000000");
  EXPECT_TRUE(has_line(s, " SC SCEN02    SCEN01    0.1110000000   STAGE-3 "));
  // Once the tree is set up the outcomes are values: no modify word.
  int scenarios = 0;
  ASSERT_EQ(ZKgetStocInfo(model, 2220, -1, &scenarios), 0);
  ASSERT_EQ(ZKwriteSMPSFile(model, nullptr, nullptr, stoch.c_str(), 0), 0);
  const std::vector<std::string> values = lines_of(stoch);
  EXPECT_EQ(values[3], "SCENARIOS     DISCRETE");
  EXPECT_EQ(values[5], "    RHS       D00102    2.0000000000");
}

// An instruction-list core gets explicit periods and its parameters with their core values;
// its events name their parameter.
TEST_F(SmpsWrite, AnInstructionListCoreWritesItsParameters) {
  ASSERT_EQ(read(model, kDir + "smps/newsvendor_mpi", true), 0);
  const std::string base = folder.file("n");
  ASSERT_EQ(write(model, base, true), 0);
  const std::vector<std::string> t = lines_of(base + ".time"), s = lines_of(base + ".stoch");
  EXPECT_EQ(t[3], "PERIODS       EXPLICIT");
  EXPECT_TRUE(has_line(t, "    SELL      MARKET                           "))
      << text_of(base + ".time");
  EXPECT_TRUE(has_line(t, "SPARS"));
  EXPECT_TRUE(has_line(t, "    D         MARKET                   100"));
  EXPECT_EQ(s[2], "STOCH        NEWSVENDOR");
  EXPECT_EQ(s[3], "INDEP         DISCRETE");
  EXPECT_EQ(s[4], "    INST      D         50.000000000    MARKET    0.3000000000");
}

TEST_F(SmpsWrite, RefusalsOfTheFileSetWriters) {
  EXPECT_EQ(ZKwriteSMPSFile(nullptr, "a", "b", "c", 0), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKwriteSMPSFile(model, "a", "b", "c", 0), ZKERR_STOC_NOT_LOADED);
  EXPECT_EQ(ZKwriteSMPIFile(model, "a", "b", "c"), ZKERR_STOC_NOT_LOADED);
  ASSERT_EQ(read(model, kDir + "smps/farmer", false), 0);
  const std::string missing = folder.file("no/such/folder/f");
  EXPECT_EQ(ZKwriteSMPSFile(model, nullptr, missing.c_str(), nullptr, 0), ZKERR_CANNOT_OPEN_FILE);
  EXPECT_EQ(ZKwriteSMPSFile(model, nullptr, nullptr, missing.c_str(), 0), ZKERR_CANNOT_OPEN_FILE);
  // The first failing file ends the set.
  const std::string time = folder.file("f.time");
  EXPECT_EQ(ZKwriteSMPSFile(model, missing.c_str(), time.c_str(), nullptr, 0),
            ZKERR_CANNOT_OPEN_FILE);
  EXPECT_FALSE(std::filesystem::exists(time));
  // A model with stages but no events has no STOCH file.
  fresh();
  const int rows[] = {1}, cols[] = {0, 1};
  const double cost[] = {1, 1}, rhs[] = {1}, lower[] = {0, 0}, upper[] = {1, 1}, values[] = {1, 1};
  const int begins[] = {0, 1, 2}, row_index[] = {0, 0};
  ASSERT_EQ(ZKloadLPData(model, 1, 2, 1, 0, cost, rhs, "G", 2, begins, nullptr, values, row_index,
                         lower, upper),
            0);
  ASSERT_EQ(ZKloadStageData(model, 2, rows, cols), 0);
  EXPECT_EQ(ZKwriteSMPSFile(model, nullptr, nullptr, folder.file("e.stoch").c_str(), 0),
            ZKERR_STOC_NOT_LOADED);
  EXPECT_EQ(ZKwriteSMPSFile(model, nullptr, folder.file("e.time").c_str(), nullptr, 0), 0);
}

// Chance constraints: a joint set as a head line and its rows, a one-row set as one line; a
// model loaded through the exports, without names, reads back with its default names.
TEST_F(SmpsWrite, ChanceConstraintsReadBackAsTheyWere) {
  // min x + y: x + y >= xi0, x + y >= xi1, x + 2 y >= xi2 (stage 1), x in stage 0.
  const double cost[] = {1, 1}, rhs[] = {1, 1, 1}, lower[] = {0, 0}, upper[] = {100, 10},
               values[] = {1, 1, 1, 1, 1, 2};
  const int begins[] = {0, 3, 6}, rows[] = {0, 1, 2, 0, 1, 2}, row_stage[] = {1, 1, 1},
            col_stage[] = {0, 1};
  ASSERT_EQ(ZKloadLPData(model, 3, 2, 1, 0, cost, rhs, "GGG", 6, begins, nullptr, values, rows,
                         lower, upper),
            0);
  ASSERT_EQ(ZKloadStageData(model, 2, row_stage, col_stage), 0);
  const double probs[] = {0.25, 0.25, 0.25, 0.25}, halves[] = {0.5, 0.5}, outcomes[] = {1, 2, 3, 4};
  for (int r : {0, 1, 2})
    ASSERT_EQ(
        ZKaddDiscreteIndep(model, r, -5, 0, r == 1 ? 2 : 4, r == 1 ? halves : probs, outcomes, 0),
        0);
  const int joint[] = {0, 1}, single[] = {2};
  ASSERT_EQ(ZKaddChanceConstraint(model, 'G', 2, joint, 0.75), 0);
  ASSERT_EQ(ZKaddChanceConstraint(model, 'G', 1, single, 0.5), 0);
  const std::string base = folder.file("cc");
  ASSERT_EQ(write(model, base, false), 0);
  const std::vector<std::string> s = lines_of(base + ".stoch");
  EXPECT_TRUE(has_line(s, "CHANCE")) << text_of(base + ".stoch");
  EXPECT_TRUE(has_line(s, " JG CC1       CC000000  0.75"));
  EXPECT_TRUE(has_line(s, "    R0000001"));
  EXPECT_TRUE(has_line(s, " G  CC1       R0000002  0.5"));
  SolverModel *back = another();
  ASSERT_EQ(read(back, base, false), 0);
  EXPECT_TRUE(items(back) == items(model));
  const double expected = evobj(model);
  EXPECT_NEAR(evobj(back), expected, tolerance(expected));
  ZKdeleteModel(&back);
}

// The sample number goes before the extension of the last path component only.
TEST(SmpsWriteNames, TheSampleNumberGoesIntoTheLastComponent) {
  struct Case {
    const char *file, *expected;
  };
  for (const Case &c :
       {Case{"model.stoc", "model_1.stoc"}, Case{"model", "model_1"},
        Case{"dir.old/model", "dir.old/model_1"},
        Case{"dir.old/model.stoc", "dir.old/model_1.stoc"}, Case{"a.b/c.d.stoc", "a.b/c.d_1.stoc"},
        Case{"dir\\x.y\\m", "dir\\x.y\\m_1"}})
    EXPECT_EQ(spexio_sample_file_name(c.file, 1), c.expected) << c.file;
}

// The equivalent written as MPS and read back as an ordinary model solves to the stochastic
// optimum; an equivalent not built is not available.
TEST_F(SmpsWrite, DeterministicEquivalentsReadBackToTheOptimum) {
  ASSERT_EQ(read(model, kDir + "app0110", false), 0);
  const std::string path = folder.file("deteq.mps");
  EXPECT_EQ(ZKwriteDeteqMPSFile(model, path.c_str(), 0, 1), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKwriteDeteqMPSFile(model, path.c_str(), 0, 5), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKwriteDeteqZUNKAFile(model, path.c_str(), 0), ZKERR_INFO_NOT_AVAILABLE);
  for (int kind : {0, 1}) {
    int error = -1;
    ASSERT_NE(ZKgetDeteqModel(model, kind, &error), nullptr);
    ASSERT_EQ(ZKwriteDeteqMPSFile(model, path.c_str(), 0, kind), 0);
    const std::string text_path = folder.file("deteq.ztx");
    ASSERT_EQ(ZKwriteDeteqZUNKAFile(model, text_path.c_str(), kind), 0);
    for (bool text : {false, true}) {
      SolverModel *back = another();
      ASSERT_EQ(text ? ZKreadZUNKAFile(back, text_path.c_str())
                     : ZKreadMPSFileFR(back, path.c_str(), 0, 0, 0),
                0);
      int status = -1;
      ASSERT_EQ(ZKoptimize(back, 0, &status), 0);
      double objective = NAN;
      ASSERT_EQ(ZKgetInfo(back, ZK_DINFO_POBJ, &objective), 0);
      EXPECT_NEAR(objective, 44.666666666666667, tolerance(44.67)) << kind << " " << text;
      ZKdeleteModel(&back);
    }
  }
}

// A scenario written as a model file, by name or under the name composed from the core's
// folder and file (the current folder and "scen" for a model not read from files); the log
// line at print level 2. MPI needs instruction lists: a matrix core's scenario has none.
TEST_F(SmpsWrite, ScenarioFilesTakeTheCoresFolderAndName) {
  for (const char *set : {"farmer", "newsvendor_mpi"})
    for (const char *ext : {".cor", ".mpi", ".time", ".stoch"})
      if (std::filesystem::exists(kDir + "smps/" + set + ext))
        std::filesystem::copy_file(kDir + "smps/" + set + ext, folder.file(set + std::string(ext)));
  ASSERT_EQ(read(model, folder.file("farmer"), false), 0);
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(
                model,
                [](void *, const char *line, void *user) {
                  *static_cast<std::string *>(user) += line;
                  return 0;
                },
                &log),
            0);
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_PRINT_LEVEL, 2), 0);
  EXPECT_EQ(ZKwriteScenarioMPIFile(model, 2, nullptr), ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(ZKwriteScenarioMPSFile(model, 2, nullptr, 0), 0);
  ASSERT_EQ(ZKwriteScenarioMPSFile(model, 1, nullptr, -1), 0);
  ASSERT_EQ(ZKwriteScenarioZUNKAFile(model, 0, folder.file("zero.ztx").c_str()), 0);
  EXPECT_EQ(ZKwriteScenarioMPSFile(model, 7, nullptr, 0), ZKERR_INDEX_OUT_OF_RANGE);
  SolverModel *mpi = another();
  ASSERT_EQ(read(mpi, folder.file("newsvendor_mpi"), true), 0);
  ASSERT_EQ(ZKwriteScenarioMPIFile(mpi, 2, nullptr), 0);
  ZKdeleteModel(&mpi);
  for (const char *name :
       {"farmer.cor_2.mps", "farmer.cor_1.ztx", "zero.ztx", "newsvendor_mpi.mpi_2.mpi"})
    EXPECT_TRUE(std::filesystem::exists(folder.file(name))) << name;
  EXPECT_NE(log.find("\nWritten scenario 2 in MPS format ..."), std::string::npos) << log;
  EXPECT_NE(log.find("\nWritten scenario 1 in ZUNKA format ..."), std::string::npos) << log;
  // The file reads back as the scenario's model: the same optimum.
  double objective[2] = {NAN, NAN};
  int error = -1;
  SolverModel *models[2] = {ZKgetScenarioModel(model, 2, &error), another()};
  ASSERT_EQ(error, 0);
  ASSERT_EQ(ZKreadMPSFileFR(models[1], folder.file("farmer.cor_2.mps").c_str(), 0, 0, 0), 0);
  for (int k : {0, 1}) {
    int status = -1;
    ASSERT_EQ(ZKoptimize(models[k], 0, &status), 0);
    ASSERT_EQ(ZKgetInfo(models[k], ZK_DINFO_POBJ, &objective[k]), 0);
    ZKdeleteModel(&models[k]);
  }
  EXPECT_NEAR(objective[1], objective[0], tolerance(objective[0]));
  // A model loaded through the exports.
  fresh();
  const int rows[] = {1}, cols[] = {0, 1};
  const double cost[] = {1, 1}, rhs[] = {1}, lower[] = {0, 0}, upper[] = {5, 5}, values[] = {1, 1};
  const int begins[] = {0, 1, 2}, row_index[] = {0, 0};
  ASSERT_EQ(ZKloadLPData(model, 1, 2, 1, 0, cost, rhs, "G", 2, begins, nullptr, values, row_index,
                         lower, upper),
            0);
  ASSERT_EQ(ZKloadStageData(model, 2, rows, cols), 0);
  const double probs[] = {0.5, 0.5}, outcomes[] = {1, 2};
  ASSERT_EQ(ZKaddDiscreteIndep(model, 0, -5, 0, 2, probs, outcomes, 0), 0);
  InFolder here(folder.path());
  ASSERT_EQ(ZKwriteScenarioZUNKAFile(model, 1, nullptr), 0);
  EXPECT_TRUE(std::filesystem::exists("scen_1.ztx"));
}

// Debug mask bit 8: the solve writes the model as "foomaster.*" in the current folder, a set
// that reads back to the same optimum.
TEST_F(SmpsWrite, TheSolveWritesTheDebugFileSet) {
  InFolder here(folder.path());
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_STOC_DEBUG_MASK, 8), 0);
  ASSERT_EQ(read(model, kDir + "smps/farmer", false), 0);
  EXPECT_NEAR(evobj(model), -108390, tolerance(108390));
  SolverModel *back = another();
  ASSERT_EQ(ZKreadSMPSFile(back, "foomaster.core", "foomaster.time", "foomaster.stoc", 0), 0);
  EXPECT_NEAR(evobj(back), -108390, tolerance(108390));
  ZKdeleteModel(&back);
  EXPECT_FALSE(std::filesystem::exists("fooslave.core"));
}

// The C-source dump of a load, compiled into a program that replays it on a fresh model of the
// shared library: the same items and the same optimum. The STOCH read writes each event once.
struct CDump : SmpsWrite {
  // Compiles main() around the dump files and runs it; its output, empty when it failed.
  std::string replay(const std::string &core_read, const std::vector<std::string> &files) {
    std::ofstream program(folder.file("replay.c"));
    program << "#include <stdio.h>\n#include <stdlib.h>\n#include \"zunka.h\"\n"
            << "int main(void) {\n  int error = 0, status = 0, items[8], k;\n"
            << "  double evobj = 0;\n"
            << "  static const int codes[8] = {2222, 2220, 2223, " << ZK_IINFO_NUM_SPARS
            << ", 2230, 2232, 2234, 2236};\n"
            << "  SolverEnv *env = ZKcreateEnv(&error, NULL);\n"
            << "  SolverModel *pModel = ZKcreateModel(env, &error);\n"
            << core_read;
    for (const std::string &f : files) program << "#include \"" << f << "\"\n";
    program << "  if (ZKsolveSP(pModel, &status) != 0) return 2;\n"
            << "  for (k = 0; k < 8; ++k) ZKgetStocInfo(pModel, codes[k], -1, &items[k]);\n"
            << "  ZKgetStocInfo(pModel, " << ZK_DINFO_STOC_EVOBJ << ", -1, &evobj);\n"
            << "  for (k = 0; k < 8; ++k) printf(\"%d \", items[k]);\n"
            << "  printf(\"%.17g\\n\", evobj);\n"
            << "  ZKdeleteModel(&pModel);\n  ZKdeleteEnv(&env);\n  return 0;\n}\n";
    program.close();
    const std::string library = ZK_TEST_SHARED_LIBRARY;
    const std::string lib_dir = std::filesystem::path(library).parent_path().string();
    const std::string compile = std::string(ZK_TEST_C_COMPILER) + " " + ZK_TEST_C_FLAGS + " -I" +
                                ZK_TEST_INCLUDE_DIR + " -I" + folder.path() + " " +
                                folder.file("replay.c") + " " + library + " -Wl,-rpath," + lib_dir +
                                " -o " + folder.file("replay") + " 2>" + folder.file("cc.txt");
    if (std::system(compile.c_str()) != 0) {
      ADD_FAILURE() << text_of(folder.file("cc.txt"));
      return "";
    }
    const std::string run = "cd " + folder.path() + " && ASAN_OPTIONS=detect_leaks=0 ./replay > " +
                            folder.file("out.txt");
    if (std::system(run.c_str()) != 0) return "";
    return text_of(folder.file("out.txt"));
  }
  std::string expected(SolverModel *m) {
    std::ostringstream s;
    for (int v : items(m).values) s << v << " ";
    char number[32];
    std::snprintf(number, sizeof number, "%.17g\n", evobj(m));
    return s.str() + number;
  }
  void SetUp() override {
    SmpsWrite::SetUp();
    if (std::string(ZK_TEST_C_COMPILER).empty() || !std::filesystem::exists(ZK_TEST_SHARED_LIBRARY))
      GTEST_SKIP() << "no C compiler or shared library";
  }
};

TEST_F(CDump, AnInstructionListLoadReplaysFromItsDump) {
  std::string want;
  {
    InFolder here(folder.path());
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_STOC_DEBUG_MASK, 7), 0);
    ASSERT_EQ(read(model, kDir + "smps/newsvendor_mpi", true), 0);
  }
  const std::string stoc = text_of(folder.file("addstoc.c"));
  EXPECT_NE(stoc.find("{// begin indep discrete event\n"), std::string::npos) << stoc;
  EXPECT_EQ(stoc.find("begin indep discrete event"), stoc.rfind("begin indep discrete event"));
  EXPECT_NE(text_of(folder.file("addcore.c")).find("  errorcode = ZKloadInstruct(pModel,"),
            std::string::npos);
  want = expected(model);
  EXPECT_EQ(replay("", {"addcore.c", "addtime.c", "addstoc.c"}), want);
}

// A sampled record's dump files carry its sample number; its stochastic file starts empty.
TEST_F(CDump, ASampledRecordsFilesCarryItsNumber) {
  InFolder here(folder.path());
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_STOC_DEBUG_MASK, 7), 0);
  ASSERT_EQ(read(model, kDir + "smps/newsvendor_mpi", true), 0);
  model->stoc_data->sample_number = 1;
  EXPECT_EQ(spexio_dump_model(model->stoc_data), 0);
  model->stoc_data->sample_number = 0;
  for (const char *name : {"addcore01.c", "addtime01.c", "addstoc01.c"})
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  EXPECT_EQ(std::filesystem::file_size("addstoc01.c"), 0u);
  EXPECT_NE(text_of("addtime01.c").find("\n  errorcode=ZKsetNumStages(pModel,numStages);"),
            std::string::npos);
}

// Sample sizes that drew a sampled tree are written as their load; sizes refused are not.
TEST_F(CDump, SampleSizesAreWrittenAsTheirLoad) {
  InFolder here(folder.path());
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_STOC_DEBUG_MASK, 4), 0);
  ASSERT_EQ(read(model, kDir + "smps/newsvendor", false), 0);
  const int refused[] = {1, 0}, sizes[] = {1, 5};
  EXPECT_NE(ZKloadSampleSizes(model, refused), 0);
  EXPECT_EQ(text_of("addstoc.c").find("Sample sizes"), std::string::npos);
  ASSERT_EQ(ZKloadSampleSizes(model, sizes), 0);
  const std::string stoc = text_of("addstoc.c");
  EXPECT_NE(stoc.find("{/* Sample sizes per stage */\n  int   errorcode         = 0;   \n"
                      "  int   panSampleSize[]   = \n  {\n             1,           5,   -1\n"
                      "  };\n\n  errorcode=ZKloadSampleSizes(pModel,panSampleSize);\n"),
            std::string::npos)
      << stoc;
  EXPECT_EQ(stoc.find("Correlation structure"), std::string::npos);
}

// A matrix core is read by the program itself; the dump gives its stages and events.
TEST_F(CDump, AMatrixCoreLoadReplaysItsStagesAndEvents) {
  {
    InFolder here(folder.path());
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_STOC_DEBUG_MASK, 7), 0);
    ASSERT_EQ(read(model, kDir + "smps/newsvendor", false), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.file("addcore.c")));
  const std::string core_read =
      "  if (ZKreadMPSFile(pModel, \"" + kDir + "smps/newsvendor.cor\", 0) != 0) return 3;\n";
  EXPECT_EQ(replay(core_read, {"addtime.c", "addstoc.c"}), expected(model));
}

// Events added through the exports are written as they are added, with their modify rule.
TEST_F(CDump, AddedEventsAreWrittenAsTheyAreAdded) {
  InFolder here(folder.path());
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_STOC_DEBUG_MASK, 4), 0);
  ASSERT_EQ(read(model, kDir + "smps/newsvendor", false), 0);
  const double probs[] = {0.5, 0.5}, values[] = {1, 2}, params[] = {0, 1};
  ASSERT_EQ(ZKaddDiscreteIndep(model, 0, -5, 0, 2, probs, values, 1), 0);
  EXPECT_NE(ZKaddDiscreteIndep(model, 0, -5, 0, 2, probs, values, 7), 0);
  ASSERT_EQ(ZKaddParamDistIndep(model, -4, 1, 0, 811, 2, params, 0), 0);
  const std::string stoc = text_of("addstoc.c");
  EXPECT_NE(stoc.find("  int      iModifyRule = 1;\n"), std::string::npos) << stoc;
  EXPECT_EQ(stoc.find("iModifyRule = 7"), std::string::npos);
  EXPECT_NE(stoc.find("  int      nDistType = 811;\n"), std::string::npos) << stoc;
  EXPECT_NE(stoc.find("} // end indep parametric event\n"), std::string::npos);
}

}  // namespace
