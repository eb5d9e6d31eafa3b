// No exported function may end the caller's process. Every export of the public header (the
// call table is generated from it at build time) is called with extreme arguments in a child
// process: valid, empty and NULL handles; 0, -1, INT_MIN and INT_MAX; NaN, infinities, huge
// and denormal doubles; NULL, empty, long and unusable texts and paths; zeroed, all-ones and
// NULL arrays. One argument at a time leaves its baseline, for each state of the model. The
// child must exit normally after the last call; a signal, an abort or a sanitizer report (the
// sanitizers end the child with a non-zero status) fails the export, naming the call that was
// running.
//
// Counts that give an array's length are made huge only with NULL arrays: a huge count with a
// short array is the caller's fault. Every array otherwise holds a MiB, more than the models'
// sizes and the counts the test passes need.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <ostream>
#include <set>

#include "tests/c_api/export_calls.h"
#include "tests/support/temp_folder.h"

#if defined(__SANITIZE_ADDRESS__)
// An absurd allocation fails in the child, as it would for a caller without that much memory,
// instead of taking the machine's memory (the library sees hidden symbols of the program only
// when they are exported).
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options() {
  return "max_allocation_size_mb=4096:allocator_may_return_null=1";
}
#endif

namespace zkexports {
namespace {

constexpr size_t kBufferBytes = size_t{1} << 20;
constexpr int kManyItems = 100000;  // an array of this many doubles still fits in a buffer
constexpr int kLongText = 10000;
constexpr int kNamePool = 131072;
// A child still running then is stopped and reported as a hang; the slowest sweep takes about
// 40 seconds in the sanitizer build (one slow root search of the exponential inverse).
constexpr unsigned kChildSeconds = 150;
constexpr rlim_t kChildMemory = rlim_t{4} << 30;

// Where the child writes the call it is about to make, for the parent to report.
struct CallLog {
  char call[8192];
};

// The names the name arrays point at: distinct short ones and one long one.
struct NamePool {
  std::vector<std::string> texts;
  std::string long_name = std::string(kLongText, 'n');
  NamePool() {
    texts.reserve(kNamePool);
    for (int k = 0; k < kNamePool; ++k) texts.push_back("n" + std::to_string(k));
  }
};

const char *const kModelStates[] = {"LP", "solved LP", "empty", "QP+MIP", "NULL"};
const char *const kSecondModels[] = {"empty", "LP", "NULL"};
const int kInts[] = {0, 1, -1, INT_MIN, INT_MAX};
const int kCounts[] = {1, 0, -1, INT_MIN, kManyItems, INT_MAX};
const double kDoubles[] = {0.5,
                           0.0,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           1e300,
                           -1e300,
                           1e-320};
const char kChars[] = {'L', 0, 'X', '\xff'};
const char *const kTexts[] = {"baseline", "NULL", "\"\"", "long", "temp path", "/nonexistent/x"};
const char *const kFills[] = {"zeros", "NULL", "all ones"};
const char *const kCharFills[] = {"zeros", "NULL", "'L'...", "'X'...", "'\\xff'..."};
const char *const kNameArrays[] = {"short names", "NULL", "NULL entries", "long names", "\"\""};
const char *const kHandles[] = {"valid", "NULL", "other"};
const char *const kOwners[] = {"&valid", "NULL", "&NULL"};

int variantCount(Kind kind) {
  switch (kind) {
    case Kind::kModel:
      return 5;
    case Kind::kSecondModel:
      return 3;
    case Kind::kEnv:
      return 2;
    case Kind::kGenerator:
      return 2;
    case Kind::kSampler:
      return 3;
    case Kind::kEnvOwner:
    case Kind::kModelOwner:
    case Kind::kGeneratorOwner:
    case Kind::kSamplerOwner:
      return 3;
    case Kind::kInt:
      return std::size(kInts);
    case Kind::kCount:
      return std::size(kCounts);
    case Kind::kDouble:
      return std::size(kDoubles);
    case Kind::kChar:
      return std::size(kChars);
    case Kind::kText:
      return std::size(kTexts);
    case Kind::kCharArray:
      return std::size(kCharFills);
    case Kind::kNames:
      return std::size(kNameArrays);
    case Kind::kBuffer:
      return std::size(kFills);
    case Kind::kOpaque:
      return 2;
    case Kind::kCallback:
      return 2;
  }
  return 1;
}

bool isArray(Kind kind) {
  return kind == Kind::kBuffer || kind == Kind::kOpaque || kind == Kind::kText ||
         kind == Kind::kCharArray || kind == Kind::kNames;
}

std::string intText(long long value) {
  if (value == INT_MIN) return "INT_MIN";
  if (value == INT_MAX) return "INT_MAX";
  return std::to_string(value);
}

std::string doubleText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The objects of one call: made before it, freed after it.
class CallWorld {
 public:
  CallWorld(SolverEnv *env, const std::string &folder, const NamePool &names)
      : env_(env), folder_(folder), names_(names) {}
  CallWorld(const CallWorld &) = delete;
  CallWorld &operator=(const CallWorld &) = delete;
  ~CallWorld() {
    for (Sampler *&sampler : samplers_)
      if (sampler) ZKsampDelete(&sampler);
    for (RandomGenerator *&generator : generators_)
      if (generator) ZKdisposeRG(&generator);
    for (SolverModel *&model : models_)
      if (model) ZKdeleteModel(&model);
    for (SolverEnv *&env : envs_)
      if (env) ZKdeleteEnv(&env);
    for (void *buffer : buffers_) std::free(buffer);
  }

  // Sets slot `at` to variant `v` of `kind`; returns how the argument reads in a report.
  std::string set(Kind kind, int v, int at, Slots &s) {
    switch (kind) {
      case Kind::kModel:
        s.p[at] = v == 4 ? nullptr : model(v);
        return kModelStates[v];
      case Kind::kSecondModel:
        s.p[at] = v == 2 ? nullptr : model(v == 0 ? 2 : 0);
        return kSecondModels[v];
      case Kind::kEnv:
        s.p[at] = v == 0 ? env_ : nullptr;
        return kHandles[v];
      case Kind::kGenerator:
        s.p[at] = v == 0 ? generator() : nullptr;
        return kHandles[v];
      case Kind::kSampler:
        s.p[at] = v == 1 ? nullptr : sampler(v == 0 ? 811 : 712);
        return v == 2 ? "user sampler" : kHandles[v];
      case Kind::kEnvOwner:
      case Kind::kModelOwner:
      case Kind::kGeneratorOwner:
      case Kind::kSamplerOwner:
        s.p[at] = v == 1 ? nullptr : owner(kind, v == 0);
        return kOwners[v];
      case Kind::kInt:
        s.i[at] = kInts[v];
        return intText(kInts[v]);
      case Kind::kCount:
        s.i[at] = kCounts[v];
        return intText(kCounts[v]);
      case Kind::kDouble:
        s.d[at] = kDoubles[v];
        return doubleText(kDoubles[v]);
      case Kind::kChar:
        s.i[at] = kChars[v];
        return "char " + std::to_string(kChars[v]);
      case Kind::kText:
        s.p[at] = text(v);
        return kTexts[v];
      case Kind::kCharArray:
        s.p[at] = charArray(v);
        return kCharFills[v];
      case Kind::kNames:
        s.p[at] = nameArray(v);
        return kNameArrays[v];
      case Kind::kBuffer:
        s.p[at] = v == 1 ? nullptr : buffer(v == 2 ? 0xff : 0);
        return kFills[v];
      case Kind::kOpaque:
        s.p[at] = v == 1 ? nullptr : buffer(0);
        return kFills[v];
      case Kind::kCallback:
        s.p[at] = v == 0 ? &s : nullptr;
        return v == 0 ? "harmless" : "NULL";
    }
    return "?";
  }

 private:
  void *buffer(int fill) {
    void *memory = std::calloc(1, kBufferBytes);
    if (fill) std::memset(memory, fill, kBufferBytes);
    buffers_.push_back(memory);
    return memory;
  }

  char *text(int v) {
    char *memory = static_cast<char *>(buffer(0));
    switch (v) {
      case 0:
        std::strcpy(memory, (folder_ + "/f").c_str());
        break;
      case 1:
        return nullptr;
      case 2:
        break;
      case 3:
        std::memset(memory, 'a', kLongText);
        break;
      case 4:
        std::strcpy(memory, (folder_ + "/g").c_str());
        break;
      default:
        std::strcpy(memory, "/nonexistent/x");
        break;
    }
    return memory;
  }

  char *charArray(int v) {
    if (v == 1) return nullptr;
    char *memory = static_cast<char *>(buffer(0));
    const char fills[] = {0, 0, 'L', 'X', '\xff'};
    if (fills[v]) std::memset(memory, fills[v], kBufferBytes - 1);
    return memory;
  }

  char **nameArray(int v) {
    if (v == 1) return nullptr;
    auto **array = static_cast<const char **>(buffer(0));
    for (int k = 0; k < kNamePool && v != 2; ++k)
      array[k] = v == 0 ? names_.texts[k].c_str() : v == 3 ? names_.long_name.c_str() : "";
    return const_cast<char **>(array);
  }

  // 0 the LP, 1 the LP solved, 2 an empty model, 3 the LP with a quadratic objective term and
  // an integer column.
  SolverModel *model(int state) {
    int error = 0;
    SolverModel *made = ZKcreateModel(env_, &error);
    models_.push_back(made);
    if (!made || state == 2) return made;
    // max 3x + 2y  s.t.  x + y <= 4,  x + 3y <= 7,  0 <= x <= 3,  y >= 0
    const double costs[2] = {3, 2}, rhs[2] = {4, 7}, values[4] = {1, 1, 1, 3};
    const double lower[2] = {0, 0}, upper[2] = {3, 1e30};
    const int begins[3] = {0, 2, 4}, rows[4] = {0, 1, 0, 1};
    ZKloadLPData(made, 2, 2, -1, 0.0, costs, rhs, "LL", 4, begins, nullptr, values, rows, lower,
                 upper);
    char row0[] = "r0", row1[] = "r1", col0[] = "x", col1[] = "y";
    char *row_names[] = {row0, row1}, *col_names[] = {col0, col1};
    ZKloadNameData(made, "t", "obj", "rhs", "rng", "bnd", row_names, col_names, nullptr);
    if (state == 1) {
      int status = 0;
      ZKoptimize(made, 0, &status);
    } else if (state == 3) {
      const int qrows[1] = {-1}, qcols[1] = {0};
      const double qvalues[1] = {-1};
      ZKloadQCData(made, 1, qrows, qcols, qcols, qvalues);
      ZKloadVarType(made, "IC");
    }
    return made;
  }

  RandomGenerator *generator() {
    RandomGenerator *made = ZKcreateRG(env_, 1);
    generators_.push_back(made);
    if (made) {
      ZKsetRGSeed(made, 7);
      ZKsetDistrRG(made, 811);
    }
    return made;
  }

  Sampler *sampler(int code) {
    int error = 0;
    Sampler *made = ZKsampCreate(env_, code, &error);
    samplers_.push_back(made);
    if (made && code == 811) {
      ZKsampSetDistrParam(made, 0, 0.0);
      ZKsampSetDistrParam(made, 1, 1.0);
    }
    return made;
  }

  // The address of a fresh object (or of a NULL handle), freed after the call unless the
  // call freed it: the object's own entry in the lists is the address handed out.
  void *owner(Kind kind, bool valid) {
    int error = 0;
    switch (kind) {
      case Kind::kEnvOwner:
        envs_.push_back(valid ? ZKcreateEnv(&error, nullptr) : nullptr);
        return &envs_.back();
      case Kind::kModelOwner:
        valid ? static_cast<void>(model(0)) : models_.push_back(nullptr);
        return &models_.back();
      case Kind::kGeneratorOwner:
        valid ? static_cast<void>(generator()) : generators_.push_back(nullptr);
        return &generators_.back();
      default:
        valid ? static_cast<void>(sampler(811)) : samplers_.push_back(nullptr);
        return &samplers_.back();
    }
  }

  SolverEnv *env_;
  std::string folder_;
  const NamePool &names_;
  // Deques keep the addresses handed out as owners valid while more objects are made.
  std::deque<SolverEnv *> envs_;
  std::deque<SolverModel *> models_;
  std::deque<RandomGenerator *> generators_;
  std::deque<Sampler *> samplers_;
  std::vector<void *> buffers_;
};

// An environment whose models stop their solves early, so that every solve stays short.
SolverEnv *makeLimitedEnv() {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  if (!env) return nullptr;
  ZKsetEnvDouParameter(env, ZK_DPARAM_LP_ITRLMT, 200);
  ZKsetEnvDouParameter(env, ZK_DPARAM_SOLVER_TIMLMT, 2);
  ZKsetEnvIntParameter(env, ZK_IPARAM_SOLVER_TIMLMT, 2);
  ZKsetEnvIntParameter(env, ZK_IPARAM_IPM_MAX_ITERATIONS, 50);
  ZKsetEnvIntParameter(env, ZK_IPARAM_NLP_ITRLMT, 50);
  ZKsetEnvDouParameter(env, ZK_DPARAM_MIP_TIMLIM, 2);
  ZKsetEnvIntParameter(env, ZK_IPARAM_MIP_BRANCH_LIMIT, 50);
  ZKsetEnvDouParameter(env, ZK_DPARAM_GOP_TIMLIM, 2);
  ZKsetEnvDouParameter(env, ZK_DPARAM_GOP_BRANCH_LIMIT, 50);
  ZKsetEnvDouParameter(env, ZK_DPARAM_IIS_ITER_LIMIT, 200);
  ZKsetEnvIntParameter(env, ZK_IPARAM_IIS_TIME_LIMIT, 2);
  ZKsetEnvDouParameter(env, ZK_DPARAM_STOC_TIME_LIM, 2);
  return env;
}

// Each call of the sweep: the variant of every parameter (0 is its baseline). For each state
// of the model, the baseline and then one parameter at a time through its variants.
std::vector<std::vector<int>> sweep(const ExportEntry &entry) {
  const size_t n = entry.kinds.size();
  size_t model_at = n;
  for (size_t k = 0; k < n; ++k)
    if (entry.kinds[k] == Kind::kModel && model_at == n) model_at = k;
  const int states = model_at < n ? variantCount(Kind::kModel) : 1;
  std::vector<std::vector<int>> calls;
  for (int state = 0; state < states; ++state) {
    std::vector<int> base(n, 0);
    if (model_at < n) base[model_at] = state;
    calls.push_back(base);
    for (size_t k = 0; k < n; ++k) {
      if (k == model_at) continue;
      for (int v = 1; v < variantCount(entry.kinds[k]); ++v) {
        std::vector<int> call = base;
        call[k] = v;
        calls.push_back(call);
      }
    }
  }
  return calls;
}

// Makes one call of the sweep; the report of it goes to the log first.
void makeCall(const ExportEntry &entry, const std::vector<int> &variants, SolverEnv *env,
              const std::string &folder, const NamePool &names, CallLog *log) {
  CallWorld world(env, folder, names);
  Slots slots;
  bool huge_count = false;
  for (size_t k = 0; k < variants.size(); ++k)
    huge_count |= entry.kinds[k] == Kind::kCount && kCounts[variants[k]] == INT_MAX;
  std::string report = entry.name + "(";
  for (size_t k = 0; k < variants.size(); ++k) {
    std::string value;
    if (huge_count && isArray(entry.kinds[k]))
      value = "NULL";
    else
      value = world.set(entry.kinds[k], variants[k], static_cast<int>(k), slots);
    if (value == "NULL") slots.p[k] = nullptr;
    report += (k ? ", " : "") + entry.params[k] + "=" + value;
  }
  report += ")";
  std::snprintf(log->call, sizeof log->call, "%s", report.c_str());
  entry.call(slots);
  std::snprintf(log->call, sizeof log->call, "freeing the objects after %s", report.c_str());
}

// Runs the whole sweep of one export in a child process; returns an empty text when the child
// exits with 0, else what ended it.
std::string runInChild(const ExportEntry &entry, const std::string &folder) {
  static const NamePool names;
  void *shared =
      mmap(nullptr, sizeof(CallLog), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return "cannot map the call log";
  auto *log = new (shared) CallLog{};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return "cannot fork";
  if (child == 0) {
    alarm(kChildSeconds);
#if !defined(__SANITIZE_ADDRESS__)
    // An absurd allocation fails in the child instead of taking the machine's memory (the
    // sanitizers' own limit does that in their build).
    const rlimit memory{kChildMemory, kChildMemory};
    setrlimit(RLIMIT_AS, &memory);
#endif
    if (chdir(folder.c_str()) != 0) _exit(3);
    std::snprintf(log->call, sizeof log->call, "creating the environment");
    SolverEnv *env = makeLimitedEnv();
    if (!env) _exit(4);
    for (const std::vector<int> &call : sweep(entry))
      makeCall(entry, call, env, folder, names, log);
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::string what;
  if (WIFSIGNALED(status))
    what = std::string("signal ") + strsignal(WTERMSIG(status));
  else if (WEXITSTATUS(status) != 0)
    what = "exit status " + std::to_string(WEXITSTATUS(status));
  if (!what.empty()) what += " during " + std::string(log->call);
  munmap(shared, sizeof(CallLog));
  return what;
}

}  // namespace

// gtest names the export instead of printing its bytes.
void PrintTo(const ExportEntry &entry, std::ostream *out) {
  *out << entry.name;
}

namespace {

class EveryExport : public ::testing::TestWithParam<ExportEntry> {};

TEST_P(EveryExport, EndsNormallyOnExtremeArguments) {
  zktest::TempFolder folder;
  EXPECT_EQ(runInChild(GetParam(), folder.path()), "");
}

INSTANTIATE_TEST_SUITE_P(CApi, EveryExport, ::testing::ValuesIn(exportTable()),
                         [](const ::testing::TestParamInfo<ExportEntry> &info) {
                           return info.param.name;
                         });

// The table holds every export of the header once (the generator stops the build on a
// prototype it cannot read, so a missing row would be a fault of its reading).
TEST(EveryExportTable, NamesEveryExportOnce) {
  std::set<std::string> names;
  for (const ExportEntry &entry : exportTable()) EXPECT_TRUE(names.insert(entry.name).second);
  EXPECT_GT(names.size(), 300u);
  EXPECT_TRUE(names.count("ZKoptimize"));
  EXPECT_TRUE(names.count("ZKgetDuplicateColumns"));
}

}  // namespace
}  // namespace zkexports
