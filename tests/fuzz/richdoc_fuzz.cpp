// Any bytes through both readers of the rich model file: as a compound file (its contents stream,
// then that stream as rich or plain text) and as rich text on its own. Every read must return;
// whatever reads must write again and read back the same: the contents stream through the
// compound-file writer, the document through the model-file writer, the rich text through the
// rich-text writer.
#include <cstdint>
#include <string>
#include <string_view>

#include "ext/richdoc/compound_file.h"
#include "ext/richdoc/model_file.h"
#include "ext/richdoc/rtf.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void checkContentsStream(std::string_view bytes) {
  std::string stream;
  if (!richdoc::readRootStream(bytes, richdoc::kContentsStream, &stream).ok()) return;
  std::string file, again;
  if (!richdoc::writeCompoundFile({{richdoc::kContentsStream, stream}}, &file).ok())
    fuzz::finding("a stream that was read cannot be written");
  if (!richdoc::readRootStream(file, richdoc::kContentsStream, &again).ok() || again != stream)
    fuzz::finding("a written stream does not read back the same");
}

void checkModelFile(std::string_view bytes) {
  richdoc::ModelContents contents;
  if (!richdoc::readModelFile(bytes, &contents).ok() || !contents.is_rich) return;
  std::string file;
  if (!richdoc::writeModelFile(contents.rich, &file).ok())
    fuzz::finding("a model that was read cannot be written");
  richdoc::ModelContents again;
  if (!richdoc::readModelFile(file, &again).ok() || !again.is_rich ||
      !(again.rich == contents.rich))
    fuzz::finding("a written model file does not read back the same");
}

void checkRichText(std::string_view bytes) {
  richdoc::RichText text;
  if (!richdoc::readRtf(bytes, &text).ok()) return;
  const std::string rtf = richdoc::writeRtf(text);
  richdoc::RichText again;
  if (!richdoc::readRtf(rtf, &again).ok() || !(again == text))
    fuzz::finding("written rich text does not read back the same:\n" + rtf);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  checkContentsStream(bytes);
  checkModelFile(bytes);
  checkRichText(bytes);
  return 0;
}
