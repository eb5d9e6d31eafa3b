// Reading and rewriting ZIP packages with libzip (see zip_package.h). The rewritten package goes
// to libzip through a source of our own over the replacing file, so that libzip writes into it
// directly and the file's commit decides whether the workbook is replaced.
#include "ext/sheetlink/zip_package.h"

#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/atomic_file.h"

namespace sheetlink {
namespace {

// Entries are inflated this many bytes at a time.
constexpr size_t kReadChunk = size_t{64} << 10;

// The destination of a rewritten package: libzip's write commands on the replacing file.
struct PackageSink {
  // Not owned: the file and this sink live in ZipPackage::rewrite and must outlast the archive
  // that writes through them.
  platform::AtomicFile *file;
  // The last failure, kept until libzip fetches it with ZIP_SOURCE_ERROR.
  zip_error_t error;
};

// Records the libzip code together with errno, so it has to be called right after the failing
// operation. The -1 is how a source reports failure to libzip.
zip_int64_t failWith(PackageSink *sink, int code) {
  zip_error_set(&sink->error, code, errno);
  return -1;
}

zip_int64_t seekSink(PackageSink *sink, void *data, zip_uint64_t length) {
  // The macro checks that `length` fits the argument struct, and on a mismatch sets the error
  // itself and yields null.
  auto *args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &sink->error);
  if (!args) return -1;
  if (fseeko(sink->file->file(), args->offset, args->whence) != 0)
    return failWith(sink, ZIP_ER_SEEK);
  return 0;
}

// The callback libzip drives while it writes the package. `state` is the sink given to
// zip_source_function_create; a write returns its byte count, a tell its offset, and -1 makes
// libzip ask for the error.
zip_int64_t sinkCommand(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command) {
  auto *sink = static_cast<PackageSink *>(state);
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_STAT:
      // An empty file: the package is made new (the archive is opened with ZIP_TRUNCATE).
      zip_stat_init(static_cast<zip_stat_t *>(data));
      return 0;
    case ZIP_SOURCE_WRITE:
      if (std::fwrite(data, 1, length, sink->file->file()) != length)
        return failWith(sink, ZIP_ER_WRITE);
      return static_cast<zip_int64_t>(length);
    case ZIP_SOURCE_SEEK_WRITE:
      return seekSink(sink, data, length);
    case ZIP_SOURCE_TELL_WRITE: {
      off_t place = ftello(sink->file->file());
      return place < 0 ? failWith(sink, ZIP_ER_TELL) : place;
    }
    // libzip sends this after the whole package has been written, during zip_close, so an earlier
    // failure does not reach the commit.
    case ZIP_SOURCE_COMMIT_WRITE:
      return sink->file->commit() ? 0 : failWith(sink, ZIP_ER_WRITE);
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
      sink->file->discard();
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&sink->error, data, length);
    // These need no work: the replacing file is already open, a truncated archive has no old
    // content to read, and the sink is not heap memory to be freed.
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_FREE:
      return 0;
    default:
      zip_error_set(&sink->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

std::string zipReason(zip_t *archive) {
  return zip_strerror(archive);
}

// Adds the entry `index` of `from` to `to`: its new data when it is replaced, else its stored
// bytes as they are.
bool copyEntry(zip_t *from, zip_uint64_t index, zip_t *to,
               const std::map<std::string, std::string> &replaced, std::string *why) {
  const char *name = zip_get_name(from, index, 0);
  if (!name) {
    *why = "unreadable entry in the package";
    return false;
  }
  auto it = replaced.find(name);
  // Asking for the whole entry (start 0, length -1) lets libzip pass on the compressed bytes
  // without inflating them. Neither kind of source copies its data now: both are read in
  // zip_close, so `from` and `replaced` must stay alive until then.
  zip_source_t *source = it == replaced.end()
                             ? zip_source_zip(to, from, index, 0, 0, -1)
                             : zip_source_buffer(to, it->second.data(), it->second.size(), 0);
  if (!source) {
    *why = std::string("cannot copy ") + name + ": " + zipReason(to);
    return false;
  }
  if (zip_file_add(to, name, source, ZIP_FL_ENC_UTF_8) < 0) {
    // zip_file_add takes over the source on success; after a failure it still belongs to the
    // caller.
    zip_source_free(source);
    *why = std::string("cannot add ") + name + ": " + zipReason(to);
    return false;
  }
  return true;
}

// Opens a new package that libzip writes into `file`.
zip_t *openSinkArchive(PackageSink *sink, std::string *why) {
  zip_error_init(&sink->error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t *source = zip_source_function_create(sinkCommand, sink, &error);
  zip_t *archive = source ? zip_open_from_source(source, ZIP_TRUNCATE, &error) : nullptr;
  if (!archive) {
    // The archive owns the source once it is open, so it is freed here just for the case that
    // opening failed.
    if (source) zip_source_free(source);
    *why = std::string("cannot write the package: ") + zip_error_strerror(&error);
  }
  zip_error_fini(&error);
  return archive;
}

}  // namespace

std::unique_ptr<ZipPackage> ZipPackage::open(const std::string &path, std::string *why) {
  std::unique_ptr<ZipPackage> package(new ZipPackage);
  package->path_ = path;
  if (!package->openArchive(why)) return nullptr;
  return package;
}

ZipPackage::~ZipPackage() {
  // Discarding closes the archive without writing anything.
  if (archive_) zip_discard(archive_);
}

bool ZipPackage::openArchive(std::string *why) {
  int error = 0;
  // The new handle is opened and measured before the old one is let go, so a failure leaves
  // archive_ and file_size_ as they were.
  zip_t *archive = zip_open(path_.c_str(), ZIP_RDONLY, &error);
  struct stat info;
  if (!archive || stat(path_.c_str(), &info) != 0) {
    if (archive) zip_discard(archive);
    *why = "cannot open " + path_ + " as a ZIP package";
    return false;
  }
  if (archive_) zip_discard(archive_);
  archive_ = archive;
  file_size_ = static_cast<uint64_t>(info.st_size);
  return true;
}

bool ZipPackage::has(const std::string &name) const {
  return zip_name_locate(archive_, name.c_str(), 0) >= 0;
}

bool ZipPackage::checkSizes(const std::string &name, std::string *why) const {
  uint64_t size = 0;
  return declaredSize(name, &size, why);
}

// Judges an entry by the sizes the package declares, before anything is inflated. A missing entry
// counts as size 0 and succeeds, which is why callers that need the part also ask has().
bool ZipPackage::declaredSize(const std::string &name, uint64_t *size, std::string *why) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  *size = 0;
  if (zip_stat(archive_, name.c_str(), 0, &stat) != 0) return true;
  const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
  if ((stat.valid & needed) != needed) {
    *why = "the entry " + name + " has no sizes";
    return false;
  }
  // A stored entry must have equal sizes, so 500 bytes declared over 400 stored is refused. For
  // other methods the size is divided by the ratio, since multiplying comp_size could overflow.
  bool stored = stat.comp_method == ZIP_CM_STORE;
  if (stat.size > kMaxPartSize) {
    *why = "the part " + name + " declares " + std::to_string(stat.size) +
           " bytes, more than a workbook part may hold";
  } else if (stat.comp_size > file_size_ || (stored && stat.size != stat.comp_size) ||
             (!stored && stat.size / kMaxDeflateRatio > stat.comp_size)) {
    *why = "the package declares sizes for " + name + " that its file cannot hold";
  } else {
    *size = stat.size;
    return true;
  }
  return false;
}

bool ZipPackage::read(const std::string &name, std::string *data, std::string *why) const {
  data->clear();
  uint64_t declared = 0;
  if (!declaredSize(name, &declared, why)) return false;
  zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
  if (index < 0) return true;
  zip_file_t *file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!file) {
    *why = "cannot open the entry " + name + ": " + zip_strerror(archive_);
    return false;
  }
  // The data grows with what is inflated, never ahead of it and never past the declared size;
  // libzip checks the entry's CRC at its end.
  char chunk[kReadChunk];
  // With 100000 bytes declared, chunks of 65536 and 34464 are appended and the next call must
  // return 0. Further data would end the loop with `got` above 0 and is reported as a size
  // mismatch.
  zip_int64_t got = 0;
  while ((got = zip_fread(file, chunk, sizeof chunk)) > 0 &&
         data->size() + static_cast<uint64_t>(got) <= declared)
    data->append(chunk, static_cast<size_t>(got));
  if (got < 0)
    *why = "cannot read the entry " + name + ": " + zip_file_strerror(file);
  else if (got > 0 || data->size() != declared)
    *why = "the entry " + name + " does not hold the size it declares";
  zip_fclose(file);
  bool ok = got == 0 && data->size() == declared;
  // A failed read hands back no partial data.
  if (!ok) data->clear();
  return ok;
}

// Builds the new package entry by entry, in the old order. The loop runs over existing entries, so
// a name in `replaced` that the package lacks is not added.
bool ZipPackage::rewrite(const std::map<std::string, std::string> &replaced,
                         const std::set<std::string> &dropped, std::string *why) {
  platform::AtomicFile file(path_);
  if (!file.file()) {
    *why = "cannot make a temporary file beside " + path_ + ": " + std::strerror(errno);
    return false;
  }
  PackageSink sink{&file, {}};
  zip_t *archive = openSinkArchive(&sink, why);
  bool ok = archive != nullptr;
  zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; ok && i < count; ++i) {
    const char *name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
    // An entry whose name cannot be read goes to copyEntry as well, which reports it.
    if (!name || !dropped.count(name))
      ok = copyEntry(archive_, static_cast<zip_uint64_t>(i), archive, replaced, why);
  }
  // The sources are read and the file is committed in this call. When it fails the archive remains
  // open, so its reason can still be read and it has to be discarded below.
  if (ok && zip_close(archive) != 0) {
    *why = "cannot write " + path_ + ": " + zipReason(archive);
    ok = false;
  }
  if (!ok) {
    if (archive) zip_discard(archive);
    // Released after the discard, because closing the archive may still send commands to the sink.
    zip_error_fini(&sink.error);
    return false;
  }
  zip_error_fini(&sink.error);
  // archive_ still refers to the replaced file, so the package is opened again to read the new
  // entries and size.
  return openArchive(why);
}

}  // namespace sheetlink
