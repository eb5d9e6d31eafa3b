// The settings a stochastic solve or sampling must leave as they were: the owner's parameter
// blocks and the environment's print levels, as bytes.
#ifndef TESTS_STOCHASTIC_OWNER_SETTINGS_H
#define TESTS_STOCHASTIC_OWNER_SETTINGS_H

#include <vector>

#include "barlink/barrier_params.h"
#include "global/global_params.h"
#include "iis/iis_params.h"
#include "mip/context/mip_params.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_params.h"

struct OwnerSettings {
  std::vector<unsigned char> bytes;
  template <typename T>
  void add(const T *block) {
    const auto *p = reinterpret_cast<const unsigned char *>(block);
    bytes.insert(bytes.end(), p, p + sizeof(T));
  }
};

inline OwnerSettings owner_settings_of(const SolverModel *m, const SolverEnv *env) {
  OwnerSettings s;
  s.add(m->time_limit);
  s.add(m->lp_params);
  s.add(m->simplex_params);
  s.add(m->barrier_params);
  s.add(m->mip_params);
  s.add(m->nlp_params);
  s.add(m->gop_params);
  s.add(m->iis_params);
  s.add(&env->lp_params->lp_printlevel);
  s.add(&env->mip_params->mip_printlevel);
  s.add(&env->mip_params->mip_preprintlevel);
  s.add(&env->nlp_params->nlp_printlevel);
  return s;
}

#endif
