// The MPS files of the test fixtures (all netlib LPs, or one file) as plain MPS files, for the
// benchmarks that hand them to programs reading uncompressed files.
#ifndef BENCH_NETLIB_FILES_H
#define BENCH_NETLIB_FILES_H

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace benchnetlib {

// Unpacks the gzip file `packed` into the folder `into` (name.mps.gz -> name.mps); returns the
// plain file, empty when `packed` cannot be opened.
inline std::filesystem::path unpack_file(const std::filesystem::path &packed,
                                         const std::filesystem::path &into) {
  gzFile in = gzopen(packed.c_str(), "rb");
  if (!in) return {};
  std::filesystem::create_directories(into);
  std::filesystem::path out = into / packed.stem();
  std::ofstream file(out, std::ios::binary);
  char buffer[65536];
  int got = 0;
  while ((got = gzread(in, buffer, sizeof buffer)) > 0) file.write(buffer, got);
  gzclose(in);
  return out;
}

// Unpacks every netlib fixture into the folder `into`; returns the plain files in name order.
inline std::vector<std::filesystem::path> unpack_netlib(const std::filesystem::path &into) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const auto &entry : fs::directory_iterator(fs::path(ZK_TEST_FIXTURE_DIR) / "mps/netlib")) {
    fs::path out = unpack_file(entry.path(), into);
    if (!out.empty()) files.push_back(out);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace benchnetlib

#endif
