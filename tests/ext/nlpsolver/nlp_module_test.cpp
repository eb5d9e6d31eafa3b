// The solver module as the layer opens it: a module that cannot be had ends COI_SOLVE with
// COI_ERR_NO_SOLVER and says through MESSAGE which module and why; the one the build made is
// found by COI_SOLVE itself (the solves of nlpsolver_test.cpp).
#include "ext/nlpsolver/nlp_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ext/nlpsolver/nlpsolver.h"
#include "platform/shared_object.h"

namespace {

std::vector<std::string> g_messages;

int record_message(int, int dmsg, int, const int *llen, const char *msgv, void *) {
  for (int k = 0; k < dmsg; ++k)
    g_messages.emplace_back(msgv + static_cast<size_t>(k) * (COI_MSG_WIDTH + 1), llen[k]);
  return 0;
}

TEST(NlpModule, MissingModuleEndsTheSolveWithItsNameAndTheLoadersReason) {
  const struct {
    const char *what;
    const char *path;  // the only place looked at
    const char *reason;
  } cases[] = {
      {"no such file", "/nonexistent/folder/libzunka64_6_1_nlp.so", "cannot open shared object"},
      {"another shared object", "libm.so.6", "zk_nlp_module_calls"},
  };
  for (const auto &c : cases) {
    SharedObject object({c.path});
    const NlpModuleLink link(object);
    EXPECT_EQ(link.calls, nullptr) << c.what;
    std::vector<int> cv(COIDEF_SIZE(), 0);
    ASSERT_EQ(COIDEF_INI(cv.data()), 0);
    ASSERT_EQ(COIDEF_MESSAGE(cv.data(), record_message), 0);
    g_messages.clear();
    EXPECT_EQ(nlp_module_solve(link, cv.data()), COI_ERR_NO_SOLVER) << c.what;
    ASSERT_EQ(g_messages.size(), 1u) << c.what;
    EXPECT_EQ(g_messages[0], link.error) << c.what;
    EXPECT_NE(link.error.find("The nonlinear solver module libzunka64_6_1_nlp.so could not be "
                              "loaded: "),
              std::string::npos)
        << link.error;
    EXPECT_NE(link.error.find(c.reason), std::string::npos) << link.error;
    // Without MESSAGE, or with a vector never initialised, only the code tells.
    std::vector<int> bare(COIDEF_SIZE(), 0);
    EXPECT_EQ(nlp_module_solve(link, bare.data()), COI_ERR_NO_SOLVER);
    ASSERT_EQ(COIDEF_INI(bare.data()), 0);
    EXPECT_EQ(nlp_module_solve(link, bare.data()), COI_ERR_NO_SOLVER);
    EXPECT_EQ(g_messages.size(), 1u);
  }
}

}  // namespace
