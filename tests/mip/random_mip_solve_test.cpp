// The whole integer solve on random small MIPs of every kind it takes, under the default
// settings, with every feature on and under random draws of the search's parameters, against
// the answer found by enumeration: the verdict, the objective, and the point on the original
// rows, bounds, integrality, semicontinuity and sets.
//
// The long run is the same program with ZK_RANDOM_MIP_MODELS set (bench/random_mip_hunt.sh):
// models per kind, and ZK_RANDOM_MIP_SEED, ZK_RANDOM_MIP_DRAWS (random settings per model),
// ZK_RANDOM_MIP_SCALE (largest model scale), ZK_RANDOM_MIP_SECONDS (the time limit of a run,
// 20 s), ZK_RANDOM_MIP_FAULTS (a folder for the MPS file of each wrong run) and
// ZK_RANDOM_MIP_PEER (a program that answers a model too large to enumerate, given the file of
// write_peer_model); ZK_RANDOM_MIP_KIND (a kind's number) runs one kind alone. It prints the
// counts of models, settings, runs and wrong answers by kind and setting.
//
// With ZK_RANDOM_MIP_FAMILIES naming a folder, the program writes the generated families that
// the speed tables of bench/mip_families.py solve: ZK_RANDOM_MIP_FAMILY_MODELS models (3) of
// every kind at each scale of ZK_RANDOM_MIP_FAMILY_SCALES ("800,1600,2500": most models solve
// within a second there, the largest semicontinuous, semi-integer, big-M and SOS2 ones take
// seconds to minutes), as MPS files <kind>-s<scale>-<index>.mps in fixed columns (which the
// standalone Cbc program reads too), the same files on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/mip/random_mip_models.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

constexpr int kModelsPerKind = 6;
constexpr int kRandomDraws = 3;

std::vector<MipSetting> settings_of(const std::string &family, std::mt19937 &gen, int draws) {
  if (family == "Default") return {default_mip_setting()};
  if (family == "EveryFeature") return {every_feature_mip_setting()};
  std::vector<MipSetting> settings;
  for (int k = 0; k < draws; ++k) settings.push_back(random_mip_setting(gen));
  return settings;
}

struct Case {
  MipKind kind;
  std::string family;
};

void PrintTo(const Case &c, std::ostream *out) {
  *out << mip_kind_name(c.kind) << " " << c.family;
}

struct RandomMipSolve : ModelFixture, ::testing::WithParamInterface<Case> {};

TEST_P(RandomMipSolve, ReachesTheEnumeratedAnswer) {
  const Case &c = GetParam();
  const int kind = static_cast<int>(c.kind);
  std::mt19937 models(9100 + kind), draws(9500 + kind);
  for (int seed = 0; seed < kModelsPerKind; ++seed) {
    const RandomMip mip = random_mip(models, c.kind);
    const MipAnswer answer = enumerated_answer(env, mip);
    ASSERT_EQ(answer.error, "") << "model " << seed;
    for (const MipSetting &setting : settings_of(c.family, draws, kRandomDraws))
      EXPECT_EQ(solve_and_judge(env, mip, answer, setting), "")
          << mip_kind_name(c.kind) << " model " << seed << " under " << describe_setting(setting);
  }
}

std::vector<Case> cases() {
  std::vector<Case> all;
  for (int kind = 0; kind < kNumMipKinds; ++kind)
    for (const char *family : {"Default", "EveryFeature", "Random"})
      all.push_back({static_cast<MipKind>(kind), family});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RandomMipSolve, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                           return std::string(mip_kind_name(info.param.kind)) + "_" +
                                  info.param.family;
                         });

// ---- The long run ------------------------------------------------------------------------

int env_int(const char *name, int fallback) {
  const char *text = std::getenv(name);
  return text ? std::atoi(text) : fallback;
}

std::string env_text(const char *name) {
  const char *text = std::getenv(name);
  return text ? text : "";
}

// The model as text for the peer: "sense n m", costs, lower bounds, upper bounds, column
// types, one line per row (type, right-hand side, n coefficients), the semicontinuous columns
// ("sc count", then "col lower upper" lines) and the sets ("sets count", then "type members..."
// lines).
void write_peer_model(const RandomMip &mip, const std::string &path) {
  const DenseLp &lp = mip.lp;
  FILE *out = std::fopen(path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::fprintf(out, "%d %zu %zu\n", lp.sense, lp.costs.size(), lp.a.size());
  for (const std::vector<double> *v : {&lp.costs, &lp.lower, &lp.upper}) {
    for (double x : *v) std::fprintf(out, "%.17g ", x);
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "%s\n", lp.var_types.c_str());
  for (size_t i = 0; i < lp.a.size(); ++i) {
    std::fprintf(out, "%c %.17g", lp.types[i], lp.rhs[i]);
    for (double a : lp.a[i]) std::fprintf(out, " %.17g", a);
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "sc %zu\n", mip.semicont.size());
  for (const SemicontColumn &sc : mip.semicont)
    std::fprintf(out, "%d %.17g %.17g\n", sc.col, sc.lower, sc.upper);
  std::fprintf(out, "sets %zu\n", mip.sets.size());
  for (const SosSet &set : mip.sets) {
    std::fprintf(out, "%d", set.type);
    for (int j : set.members) std::fprintf(out, " %d", j);
    std::fprintf(out, "\n");
  }
  std::fclose(out);
}

// The peer's answer: it prints "optimal <objective>", "infeasible" or "unbounded".
MipAnswer peer_answer(const std::string &peer, const RandomMip &mip, const std::string &path) {
  MipAnswer answer;
  write_peer_model(mip, path);
  FILE *pipe = popen((peer + " " + path).c_str(), "r");
  char verdict[32] = "";
  double objective = 0;
  const int read = pipe ? std::fscanf(pipe, "%31s %lf", verdict, &objective) : 0;
  if (pipe) pclose(pipe);
  std::remove(path.c_str());
  const std::string v = verdict;
  answer.verdict = v == "optimal"     ? MipVerdict::kOptimal
                   : v == "unbounded" ? MipVerdict::kUnbounded
                                      : MipVerdict::kInfeasible;
  answer.objective = objective;
  if (read < 1 || (v != "optimal" && v != "infeasible" && v != "unbounded") ||
      (v == "optimal" && read < 2))
    answer.error = "the peer gave no answer";
  return answer;
}

TEST(RandomMipHunt, CountsWrongAnswersByKindAndSetting) {
  const int models_per_kind = env_int("ZK_RANDOM_MIP_MODELS", 0);
  if (models_per_kind <= 0) GTEST_SKIP() << "the long run needs ZK_RANDOM_MIP_MODELS";
  const int seed = env_int("ZK_RANDOM_MIP_SEED", 1);
  const int draws = env_int("ZK_RANDOM_MIP_DRAWS", 4);
  const int max_scale = env_int("ZK_RANDOM_MIP_SCALE", 1);
  const double seconds = env_int("ZK_RANDOM_MIP_SECONDS", 20);
  const std::string faults = env_text("ZK_RANDOM_MIP_FAULTS"),
                    peer = env_text("ZK_RANDOM_MIP_PEER");
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  ASSERT_NE(env, nullptr);
  std::map<std::string, std::map<std::string, int>> runs, wrong;
  int models = 0, settings = 0, peered = 0;
  const int only_kind = env_int("ZK_RANDOM_MIP_KIND", -1);
  if (only_kind >= kNumMipKinds) GTEST_SKIP() << "no kind " << only_kind;
  for (int kind = 0; kind < kNumMipKinds; ++kind) {
    if (only_kind >= 0 && kind != only_kind) continue;
    const MipKind k = static_cast<MipKind>(kind);
    std::mt19937 gen(seed * 1000 + kind);
    for (int m = 0; m < models_per_kind; ++m) {
      const int scale = 1 + static_cast<int>(gen() % max_scale);
      const RandomMip mip = random_mip(gen, k, scale);
      const bool enumerable = enumeration_size(mip) <= 20000 || peer.empty();
      const std::string name =
          std::string(mip_kind_name(k)) + "-" + std::to_string(seed) + "-" + std::to_string(m);
      const MipAnswer answer = enumerable ? enumerated_answer(env, mip)
                                          : peer_answer(peer, mip, "/tmp/zk-peer-" + name + ".txt");
      peered += !enumerable;
      if (!answer.error.empty()) {
        ADD_FAILURE() << name << ": " << answer.error;
        continue;
      }
      ++models;
      for (const std::string family : {"Default", "EveryFeature", "Random"}) {
        for (MipSetting setting : settings_of(family, gen, draws)) {
          // A run that does not end in time is a wrong answer of its own (2017).
          setting.doubles.push_back({ZK_DPARAM_MIP_TIMLIM, seconds});
          ++settings;
          ++runs[mip_kind_name(k)][family];
          const std::string file =
              faults.empty() ? "" : faults + "/" + name + "-" + std::to_string(settings) + ".mps";
          const std::string fault = solve_and_judge(env, mip, answer, setting, file);
          if (fault.empty()) continue;
          ++wrong[mip_kind_name(k)][family];
          std::printf("WRONG %s scale %d under %s: %s%s%s\n", name.c_str(), scale,
                      describe_setting(setting).c_str(), fault.c_str(), file.empty() ? "" : " in ",
                      file.c_str());
        }
      }
    }
  }
  std::printf("%d models (%d answered by the peer), %d runs\n", models, peered, settings);
  int total = 0;
  for (const auto &[kind, by_family] : runs)
    for (const auto &[family, count] : by_family) {
      const int w = wrong[kind][family];
      total += w;
      std::printf("%-40s %-14s %5d runs %4d wrong\n", kind.c_str(), family.c_str(), count, w);
    }
  std::printf("%d wrong answers\n", total);
  ZKdeleteEnv(&env);
  EXPECT_EQ(total, 0);
}

// "800,1600,2500" -> {800, 1600, 2500}.
std::vector<int> scales_of(const std::string &text) {
  std::vector<int> scales;
  for (size_t at = 0; at < text.size();) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const int scale = std::atoi(text.substr(at, comma - at).c_str());
    if (scale > 0) scales.push_back(scale);
    at = comma + 1;
  }
  return scales;
}

TEST(RandomMipFamilies, WritesTheGeneratedFamilies) {
  const std::string folder = env_text("ZK_RANDOM_MIP_FAMILIES");
  if (folder.empty()) GTEST_SKIP() << "the family files need ZK_RANDOM_MIP_FAMILIES";
  const int models = env_int("ZK_RANDOM_MIP_FAMILY_MODELS", 3);
  const std::string scales = env_text("ZK_RANDOM_MIP_FAMILY_SCALES");
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  ASSERT_NE(env, nullptr);
  for (int scale : scales_of(scales.empty() ? "800,1600,2500" : scales))
    for (int kind = 0; kind < kNumMipKinds; ++kind) {
      const MipKind k = static_cast<MipKind>(kind);
      std::mt19937 gen(scale * 1000 + kind);
      for (int m = 0; m < models; ++m) {
        const RandomMip mip = random_mip(gen, k, scale);
        SolverModel *model = ZKcreateModel(env, &error);
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(load_random_mip(model, mip), "");
        const std::string path = folder + "/" + mip_kind_name(k) + "-s" + std::to_string(scale) +
                                 "-" + std::to_string(m) + ".mps";
        ZKsetModelIntParameter(model, ZK_IPARAM_MPS_OBJ_WRITESTYLE, 1);
        EXPECT_EQ(ZKwriteMPSFile(model, path.c_str(), 1), 0) << path;
        ZKdeleteModel(&model);
      }
    }
  ZKdeleteEnv(&env);
}

}  // namespace
