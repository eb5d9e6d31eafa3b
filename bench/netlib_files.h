// The netlib LPs of the test fixtures as plain MPS files, for the benchmarks that hand them to
// programs reading uncompressed files.
#ifndef BENCH_NETLIB_FILES_H
#define BENCH_NETLIB_FILES_H

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace benchnetlib {

// Unpacks every netlib fixture into the folder `into` (name.mps.gz -> name.mps); returns the
// plain files in name order.
inline std::vector<std::filesystem::path> unpack_netlib(const std::filesystem::path &into) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  fs::create_directories(into);
  for (const auto &entry : fs::directory_iterator(fs::path(ZK_TEST_FIXTURE_DIR) / "mps/netlib")) {
    gzFile in = gzopen(entry.path().c_str(), "rb");
    if (!in) continue;
    fs::path out = into / entry.path().stem();
    std::ofstream file(out, std::ios::binary);
    char buffer[65536];
    int got = 0;
    while ((got = gzread(in, buffer, sizeof buffer)) > 0) file.write(buffer, got);
    gzclose(in);
    files.push_back(out);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace benchnetlib

#endif
