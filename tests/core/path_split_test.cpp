// Splitting a path into folder and file name.
#include "core/path_split.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The split is at the last backslash if there is one, otherwise at the last slash, and backslashes
// left in the folder become slashes. Without a separator the folder is "./", while a separator in
// first place gives an empty folder.
TEST(PathSplit, FolderAndNameLowerCased) {
  const struct {
    const char *path, *folder, *file;
  } cases[] = {
      {"C:\\Models\\Plant.MPS", "c:/models", "plant.mps"},
      {"data/run1.mpi", "data", "run1.mpi"},
      {"Model.TXT", "./", "model.txt"},
      {"a\\b/c.txt", "a", "b/c.txt"},  // a backslash wins over a later slash
      {"/top.mps", "", "top.mps"},
      {"dir/", "dir", ""},
      {"", "./", ""},
      {"\xC4Z/\xC4Z", "\xC4z", "\xC4z"},  // only A to Z change
  };
  for (const auto &c : cases) {
    char folder[kPathPartSize], file[kPathPartSize];
    path_split(c.path, folder, file);
    EXPECT_STREQ(folder, c.folder) << c.path;
    EXPECT_STREQ(file, c.file) << c.path;
  }
}

TEST(PathSplit, LongPartsAreCutToTheBuffers) {
  std::string long_folder(300, 'D');
  std::string long_name(400, 'N');
  std::string path = long_folder + "/" + long_name;
  char folder[kPathPartSize], file[kPathPartSize];
  // No sizes are passed, so both buffers must hold kPathPartSize bytes; a longer part keeps its
  // first kPathPartSize - 1 characters and a terminator.
  path_split(path.c_str(), folder, file);
  EXPECT_EQ(std::string(folder), std::string(kPathPartSize - 1, 'd'));
  EXPECT_EQ(std::string(file), std::string(kPathPartSize - 1, 'n'));
}

}  // namespace
