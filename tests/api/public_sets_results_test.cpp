// The results the library gives today on the public test sets, held against a recorded table
// (tests/fixtures/public_sets_results.tsv): every netlib LP solved by ZKoptimize's default
// route, every MIPLIB 3 MIP by ZKsolveMIP under a node limit, and the infeasible LPs. For each
// file the table keeps the call's return code, the model status, the objective, the simplex and
// barrier iterations and the branch-and-bound nodes, so a change meant to leave every result
// alone (a restructuring) shows any file whose answer or path it changed.
//
// The node limit, not a time limit, ends the MIP searches, so their answers and node counts are
// the same on every run and in every build. The searches run without a time limit at all: under
// one, the heuristics' sub-MIPs also stop once their budgets pass on the wall clock, so that a
// loaded machine (tests run in parallel) cuts them short and moves the row; without one their
// budgets are kept on the work clock alone and the row repeats. A MIP's iterations still only
// need to stay within a narrow band of the recorded count (a few steps of the search keep
// budgets of their own measured on the clock); an LP's must match. With
// ZK_RECORD_PUBLIC_SETS=<path> the cases write their rows into that table instead of comparing
// (each case merges its row into the file under a lock, so a filter re-records only the files it
// selects, and cases may record in parallel processes).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_names.h"
#include "zunka.h"

namespace {

// Deep enough for cuts, heuristics and branching to shape each search, small enough for a few
// seconds per MIP in a release build and well under a minute under the sanitizers. The largest
// MIPs take seconds per node (under the sanitizers tens of seconds, nw04 minutes for its root
// alone): their searches stop after their first nodes.
constexpr int kNodeLimit = 300;
constexpr double kObjectiveTolerance = 1e-9;
// Relative: a few clock-budgeted child solves move a search's iterations by a percent or two,
// while a change to what the search does moves them by far more.
constexpr double kMipIterationBand = 0.05;

enum class Solve { kLp, kMip, kInfeasibleLp };

struct PublicFile {
  const char *file;  // under the public data folder
  Solve solve;
  int node_limit;  // MIPs only
};
void PrintTo(const PublicFile &f, std::ostream *out) {
  *out << f.file;
}

constexpr PublicFile lp(const char *file) {
  return {file, Solve::kLp, 0};
}
constexpr PublicFile mip(const char *file, int node_limit = kNodeLimit) {
  return {file, Solve::kMip, node_limit};
}
constexpr PublicFile infeasible(const char *file) {
  return {file, Solve::kInfeasibleLp, 0};
}

constexpr PublicFile kFiles[] = {
    lp("netlib/afiro.mps.gz"),
    lp("netlib/adlittle.mps.gz"),
    lp("netlib/blend.mps.gz"),
    lp("netlib/sc50a.mps.gz"),
    lp("netlib/sc50b.mps.gz"),
    lp("netlib/sc105.mps.gz"),
    lp("netlib/kb2.mps.gz"),
    lp("netlib/share2b.mps.gz"),
    lp("netlib/share1b.mps.gz"),
    lp("netlib/israel.mps.gz"),
    lp("netlib/stocfor1.mps.gz"),
    lp("netlib/recipe.mps.gz"),
    lp("netlib/boeing2.mps.gz"),
    lp("netlib/scagr7.mps.gz"),
    lp("netlib/lotfi.mps.gz"),
    lp("netlib/ganges.mps.gz"),
    lp("netlib/degen3.mps.gz"),
    lp("netlib/pilot.mps.gz"),
    lp("netlib/pilot87.mps.gz"),
    lp("netlib/d2q06c.mps.gz"),
    lp("netlib/80bau3b.mps.gz"),
    lp("netlib/greenbea.mps.gz"),
    lp("netlib/greenbeb.mps.gz"),
    lp("netlib/fit2p.mps.gz"),
    lp("netlib/dfl001.mps.gz"),
    mip("miplib3/p0033.mps.gz"),
    mip("miplib3/lseu.mps.gz"),
    mip("miplib3/flugpl.mps.gz"),
    mip("miplib3/egout.mps.gz"),
    mip("miplib3/stein27.mps.gz"),
    mip("miplib3/enigma.mps.gz"),
    mip("miplib3/bell5.mps.gz"),
    mip("miplib3/mod008.mps.gz"),
    mip("miplib3/vpm1.mps.gz"),
    mip("miplib3/gt2.mps.gz"),
    mip("miplib3/pk1.mps.gz"),
    mip("miplib3/mas74.mps.gz"),
    mip("miplib3/mas76.mps.gz"),
    mip("miplib3/stein45.mps.gz"),
    mip("miplib3/noswot.mps.gz"),
    mip("miplib3/harp2.mps.gz", 20),
    mip("miplib3/misc07.mps.gz"),
    mip("miplib3/rout.mps.gz"),
    mip("miplib3/danoint.mps.gz"),
    mip("miplib3/qiu.mps.gz"),
    infeasible("infeasible/itest2.mps"),
    infeasible("infeasible/itest6.mps"),
    infeasible("infeasible/galenet.mps"),
    infeasible("infeasible/woodinfe.mps"),
    infeasible("infeasible/bgprtr.mps"),
    infeasible("infeasible/forest6.mps"),
};

// The MIPs whose first node alone takes minutes under the sanitizers on a loaded machine (and
// may pass the test timeout there), and arki001 and mod011, whose 300 nodes take minutes there
// (mod011's root heuristics' sub-MIPs alone take minutes, so it stops after its first node, as
// the airline models do): a suite of their own (PublicSetsSlow), run in builds without the
// sanitizers, whose run of the table they do not change.
constexpr PublicFile kSlowFiles[] = {
    mip("miplib3/arki001.mps.gz"),
    mip("miplib3/mod011.mps.gz", 1),
    mip("miplib3/air05.mps.gz", 1),
    mip("miplib3/air04.mps.gz", 1),
    mip("miplib3/nw04.mps.gz", 1),
};

// Every file of the table, in the order of its rows.
std::vector<PublicFile> all_files() {
  std::vector<PublicFile> files(std::begin(kFiles), std::end(kFiles));
  files.insert(files.end(), std::begin(kSlowFiles), std::end(kSlowFiles));
  return files;
}

// One row of the table; every field as its text ("-" where the solve has no such result).
struct Row {
  std::string set, name, code, status, objective, iterations, barrier_iterations, nodes;
};

constexpr const char *kColumns =
    "set\tfile\tcode\tstatus\tobjective\titerations\tbarrier_iterations\tnodes";

std::string set_of(std::string_view file) {
  return std::string(file.substr(0, file.find('/')));
}
std::string name_of(std::string_view file) {
  const size_t base = file.find('/') + 1;
  return std::string(file.substr(base, file.find('.', base) - base));
}

// The copies of the public test sets among the MPS fixtures.
std::string public_file_text(const std::string &file) {
  return mpstest::fixture_text(file);
}

// Shortest text that reads back as the same double.
std::string number_text(double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

std::string int_info(SolverModel *model, int item) {
  int value = 0;
  return ZKgetInfo(model, item, &value) == 0 ? std::to_string(value) : "-";
}
std::string double_info(SolverModel *model, int item) {
  double value = 0;
  return ZKgetInfo(model, item, &value) == 0 ? number_text(value) : "-";
}

// Solves the read model as the file's set asks and fills the result fields of `row`.
void solve_model(SolverModel *model, const PublicFile &f, Row *row) {
  int status = -1;
  int rc = 0;
  if (f.solve == Solve::kMip) {
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_BRANCH_LIMIT, f.node_limit), 0);
    rc = ZKsolveMIP(model, &status);
    row->objective = double_info(model, ZK_DINFO_MIP_OBJ);
    row->iterations = int_info(model, ZK_IINFO_MIP_SIM_ITER);
    row->barrier_iterations = int_info(model, ZK_IINFO_MIP_BAR_ITER);
    row->nodes = int_info(model, ZK_IINFO_MIP_BRANCHCOUNT);
  } else {
    rc = ZKoptimize(model, 0, &status);
    if (f.solve == Solve::kLp) row->objective = double_info(model, ZK_DINFO_POBJ);
    row->iterations = int_info(model, ZK_IINFO_SIM_ITER);
    row->barrier_iterations = int_info(model, ZK_IINFO_BAR_ITER);
  }
  row->code = std::to_string(rc);
  row->status = std::to_string(status);
}

// The row the library gives today for `f`, read and solved in the empty `model`.
void result_row(SolverModel *model, const PublicFile &f, Row *row) {
  *row = {set_of(f.file), name_of(f.file), "-", "-", "-", "-", "-", "-"};
  const std::string text = public_file_text(f.file);
  ASSERT_FALSE(text.empty()) << "cannot read the public test file " << f.file;
  zktest::TempFolder folder;
  const std::string path = folder.write("model.mps", text);
  const int read = ZKreadMPSFile(model, path.c_str(), 1);
  if (read != 0) {
    row->code = std::to_string(read);
    return;
  }
  ASSERT_NO_FATAL_FAILURE(solve_model(model, f, row));
}

std::string row_line(const Row &r) {
  return r.set + '\t' + r.name + '\t' + r.code + '\t' + r.status + '\t' + r.objective + '\t' +
         r.iterations + '\t' + r.barrier_iterations + '\t' + r.nodes;
}

std::string row_key(const Row &r) {
  return r.set + '/' + r.name;
}

// The rows of the table at `path` by set/name (none when there is no such file).
std::map<std::string, Row> read_table(const std::string &path) {
  std::map<std::string, Row> rows;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line == kColumns) continue;
    std::istringstream fields(line);
    Row r;
    for (std::string *field : {&r.set, &r.name, &r.code, &r.status, &r.objective, &r.iterations,
                               &r.barrier_iterations, &r.nodes})
      std::getline(fields, *field, '\t');
    rows[row_key(r)] = r;
  }
  return rows;
}

std::string header_line() {
  std::string line =
      "# recorded with the default settings and the node limit " + std::to_string(kNodeLimit);
  std::string fewer;
  for (const PublicFile &f : all_files())
    if (f.solve == Solve::kMip && f.node_limit != kNodeLimit)
      fewer += (fewer.empty() ? "" : ", ") + name_of(f.file) + ' ' + std::to_string(f.node_limit);
  if (!fewer.empty()) line += " (" + fewer + ")";
  return line;
}

// Holds an exclusive lock on `path` + ".lock" while alive: cases recording in parallel
// processes read, merge and write the table one at a time, so that no row is lost.
class TableLock {
 public:
  explicit TableLock(const std::string &path)
      : fd_(open((path + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~TableLock() {
    if (fd_ >= 0) close(fd_);
  }
  TableLock(const TableLock &) = delete;
  TableLock &operator=(const TableLock &) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Puts `row` into the table at `path`, keeping the rows of the other files.
void record_row(const std::string &path, const Row &row) {
  const TableLock lock(path);
  ASSERT_TRUE(lock.held()) << "cannot lock " << path;
  std::map<std::string, Row> rows = read_table(path);
  rows[row_key(row)] = row;
  std::ofstream out(path, std::ios::trunc);
  out << header_line() << '\n' << kColumns << '\n';
  for (const PublicFile &f : all_files()) {
    const auto it = rows.find(set_of(f.file) + '/' + name_of(f.file));
    if (it != rows.end()) out << row_line(it->second) << '\n';
  }
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string table_path() {
  return std::string(ZK_TEST_FIXTURE_DIR) + "/public_sets_results.tsv";
}

// Relative to the recorded value, and absolute near 0 (enigma's optimum is 0).
bool objectives_agree(const std::string &expected, const std::string &actual) {
  if (expected == "-" || actual == "-") return expected == actual;
  const double e = std::strtod(expected.c_str(), nullptr);
  const double a = std::strtod(actual.c_str(), nullptr);
  return std::fabs(a - e) <= kObjectiveTolerance * std::max(1.0, std::fabs(e));
}

bool iterations_agree(const PublicFile &file, const std::string &expected,
                      const std::string &actual) {
  if (file.solve != Solve::kMip || expected == "-" || actual == "-") return expected == actual;
  const double e = std::strtod(expected.c_str(), nullptr);
  const double a = std::strtod(actual.c_str(), nullptr);
  return std::fabs(a - e) <= kMipIterationBand * std::max(1.0, e);
}

struct PublicSetsResults : ModelFixture, ::testing::WithParamInterface<PublicFile> {};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif

bool is_slow(const PublicFile &file) {
  return std::any_of(std::begin(kSlowFiles), std::end(kSlowFiles),
                     [&](const PublicFile &slow) { return slow.file == file.file; });
}

TEST_P(PublicSetsResults, MatchRecordedTable) {
  if (kSanitizedBuild && is_slow(GetParam()))
    GTEST_SKIP() << "minutes per node under the sanitizers; checked in builds without them";
  Row actual;
  ASSERT_NO_FATAL_FAILURE(result_row(model, GetParam(), &actual));
  if (const char *record = std::getenv("ZK_RECORD_PUBLIC_SETS")) {
    record_row(record, actual);
    return;
  }
  const std::map<std::string, Row> table = read_table(table_path());
  const auto it = table.find(row_key(actual));
  ASSERT_NE(it, table.end()) << "no row in " << table_path() << " for " << row_key(actual)
                             << "; today's row: " << row_line(actual);
  const Row &expected = it->second;
  SCOPED_TRACE("recorded: " + row_line(expected) + "\ntoday:    " + row_line(actual));
  EXPECT_EQ(actual.code, expected.code);
  EXPECT_EQ(actual.status, expected.status);
  EXPECT_TRUE(objectives_agree(expected.objective, actual.objective));
  EXPECT_TRUE(iterations_agree(GetParam(), expected.iterations, actual.iterations));
  EXPECT_EQ(actual.barrier_iterations, expected.barrier_iterations);
  EXPECT_EQ(actual.nodes, expected.nodes);
}

INSTANTIATE_TEST_SUITE_P(PublicSets, PublicSetsResults, ::testing::ValuesIn(kFiles),
                         zktest::ParamName());
INSTANTIATE_TEST_SUITE_P(PublicSetsSlow, PublicSetsResults, ::testing::ValuesIn(kSlowFiles),
                         zktest::ParamName());

// The table holds a row for each file above and for no other, so a file dropped from the list
// does not leave a row that nothing checks.
TEST(PublicSetsTable, HoldsOneRowPerFile) {
  std::map<std::string, Row> rows = read_table(table_path());
  for (const PublicFile &f : all_files())
    EXPECT_EQ(rows.erase(set_of(f.file) + '/' + name_of(f.file)), 1u) << f.file;
  for (const auto &[key, row] : rows) ADD_FAILURE() << "row of an unknown file: " << key;
}

}  // namespace
