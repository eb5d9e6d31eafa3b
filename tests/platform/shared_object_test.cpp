// Shared objects opened on first use: the loader's reasons on failure, symbols of a loaded
// object, one opening however many threads ask first, and the folder of a loaded binary.
#include "platform/shared_object.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

namespace {

// The C math library: present on every system the library runs on.
constexpr const char *kPresent = "libm.so.6";
constexpr const char *kMissing = "libzk_no_such_object.so";

using Cosine = double (*)(double);

// Both candidates fail, so the error text has to hold a reason for each one and not just for the
// last tried.
TEST(SharedObject, MissingObjectGivesTheLoadersReasonForEachCandidate) {
  SharedObject object({kMissing, "/nonexistent/folder/libzk_other.so"});
  EXPECT_EQ(object.handle(), nullptr);
  const std::string &error = object.error();
  EXPECT_NE(error.find(kMissing), std::string::npos) << error;
  EXPECT_NE(error.find("/nonexistent/folder/libzk_other.so"), std::string::npos) << error;
  EXPECT_NE(error.find("cannot open shared object file"), std::string::npos) << error;
  std::string reason;
  // With nothing opened, a symbol lookup fails with the same text as the opening did.
  EXPECT_EQ(object.symbol("cos", &reason), nullptr);
  EXPECT_EQ(reason, error);
}

TEST(SharedObject, PresentObjectGivesItsSymbolsAndNamesMissingOnes) {
  // The first candidate fails and the second opens; the failure of the first must leave no error
  // behind.
  SharedObject object({kMissing, kPresent});
  ASSERT_NE(object.handle(), nullptr);
  EXPECT_EQ(object.error(), "");
  std::string reason;
  const Cosine cosine = object.function<Cosine>("cos", &reason);
  ASSERT_NE(cosine, nullptr) << reason;
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(object.symbol("zk_no_such_symbol", &reason), nullptr);
  EXPECT_NE(reason.find("zk_no_such_symbol"), std::string::npos) << reason;
}

TEST(SharedObject, FirstUseFromSeveralThreadsOpensOnce) {
  for (const char *name : {kPresent, kMissing}) {
    SharedObject object({name});
    // Filled with 1, which is neither null nor a plausible handle, so a thread that stored nothing
    // shows up in the checks below.
    std::vector<void *> seen(8, reinterpret_cast<void *>(1));
    std::vector<std::string> errors(seen.size());
    std::vector<std::thread> threads;
    // Each thread writes only its own elements of vectors sized beforehand, so the results need no
    // lock; t is captured by value because the loop goes on changing it.
    for (size_t t = 0; t < seen.size(); ++t)
      threads.emplace_back([&, t] {
        seen[t] = object.handle();
        errors[t] = object.error();
      });
    for (std::thread &thread : threads) thread.join();
    // The set drops duplicates, so size 1 means that all eight threads saw the same handle, or
    // null for the missing object.
    EXPECT_EQ(std::set<void *>(seen.begin(), seen.end()).size(), 1u) << name;
    EXPECT_EQ(std::set<std::string>(errors.begin(), errors.end()).size(), 1u) << name;
    // Compares pointers, not text, which works because the loop takes its names from the same
    // constants.
    EXPECT_EQ(seen[0] != nullptr, name == kPresent);
  }
}

TEST(SharedObjectFolder, NamesTheFolderOfTheProgramOrLibraryHoldingAnAddress) {
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  const auto here = reinterpret_cast<const void *>(&shared_object_folder);
  // Also after the process changed its folder, so the program's own name cannot mislead.
  const std::filesystem::path before = std::filesystem::current_path();
  ASSERT_EQ(chdir("/"), 0);
  const std::string folder = shared_object_folder(here);
  // Restored before the result is checked, so a mismatch does not leave later tests in the root
  // folder.
  std::filesystem::current_path(before);
  EXPECT_EQ(folder, program.parent_path().string());

  SharedObject math({kPresent});
  std::string reason;
  const Cosine cosine = math.function<Cosine>("cos", &reason);
  ASSERT_NE(cosine, nullptr) << reason;
  // The library's folder differs between systems, so the test looks for the library's file in the
  // folder returned instead of expecting a fixed path.
  const std::string math_folder = shared_object_folder(reinterpret_cast<const void *>(cosine));
  ASSERT_FALSE(math_folder.empty());
  EXPECT_TRUE(std::filesystem::exists(math_folder + "/" + kPresent)) << math_folder;
  EXPECT_EQ(shared_object_folder(nullptr), "");
}

}  // namespace
