// Reading and atomic rewriting of ZIP packages with libzip (see zip_package.h).
#include "ext/sheetlink/zip_package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace sheetlink {
namespace {

struct ZipCloser {
  void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

bool readEntry(zip_t *archive, zip_uint64_t index, ZipEntry *entry, std::string *why) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
      !(stat.valid & ZIP_STAT_SIZE)) {
    *why = "unreadable entry in the package";
    return false;
  }
  entry->name = stat.name;
  entry->data.resize(stat.size);
  zip_file_t *file = zip_fopen_index(archive, index, 0);
  if (!file) {
    *why = "cannot open the entry " + entry->name;
    return false;
  }
  zip_int64_t got = stat.size ? zip_fread(file, entry->data.data(), stat.size) : 0;
  zip_fclose(file);
  if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) {
    *why = "cannot read the entry " + entry->name;
    return false;
  }
  return true;
}

bool addEntry(zip_t *archive, const ZipEntry &entry, std::string *why) {
  // libzip keeps the buffer until zip_close, and frees it itself (the last argument).
  void *copy = std::malloc(entry.data.size() ? entry.data.size() : 1);
  if (!copy) {
    *why = "out of memory";
    return false;
  }
  if (!entry.data.empty()) std::memcpy(copy, entry.data.data(), entry.data.size());
  zip_source_t *source = zip_source_buffer(archive, copy, entry.data.size(), 1);
  if (!source) {
    std::free(copy);
    *why = "out of memory";
    return false;
  }
  if (zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(source);
    *why = std::string("cannot add ") + entry.name + ": " + zip_strerror(archive);
    return false;
  }
  return true;
}

}  // namespace

bool readZipPackage(const std::string &path, std::vector<ZipEntry> *entries, std::string *why) {
  int error = 0;
  ZipHandle archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
  if (!archive) {
    *why = "cannot open " + path + " as a ZIP package";
    return false;
  }
  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  entries->assign(count > 0 ? static_cast<size_t>(count) : 0, ZipEntry{});
  for (zip_int64_t i = 0; i < count; ++i)
    if (!readEntry(archive.get(), static_cast<zip_uint64_t>(i), &(*entries)[i], why)) return false;
  return true;
}

bool writeZipPackage(const std::string &path, const std::vector<ZipEntry> &entries,
                     std::string *why) {
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    *why = "cannot make a temporary file beside " + path;
    return false;
  }
  struct stat original;
  if (fstat(fd, &original) == 0 && stat(path.c_str(), &original) == 0)
    fchmod(fd, original.st_mode & 07777);
  close(fd);
  int error = 0;
  zip_t *archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  bool ok = archive != nullptr;
  if (!ok) *why = "cannot write " + temp;
  for (size_t i = 0; ok && i < entries.size(); ++i) ok = addEntry(archive, entries[i], why);
  if (ok && zip_close(archive) != 0) {
    *why = std::string("cannot write ") + path + ": " + zip_strerror(archive);
    ok = false;
  }
  if (!ok) {
    if (archive) zip_discard(archive);
  } else if (std::rename(temp.c_str(), path.c_str()) != 0) {
    *why = "cannot replace " + path;
    ok = false;
  }
  if (!ok) std::remove(temp.c_str());
  return ok;
}

}  // namespace sheetlink
