// Any bytes as a PNG or JPEG picture file given to a document.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "picture_loading.h"

namespace {

// One file of this process in TMPDIR (the test's own folder in the test run), rewritten for each input and
// removed at the end. The path is never destroyed, so the removal at exit can still read it.
const std::string& PicturePath() {
  static const std::string* const path = [] {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/card-picture-fuzz-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) std::abort();
    ::close(fd);
    std::atexit([] { std::remove(PicturePath().c_str()); });
    return new std::string(pattern);
  }();
  return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(PicturePath().c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  cardprint::RgbPicture picture;
  std::string error;
  // Sides are capped well below the program's own limit, so the fuzzer spends its time in the decoders.
  if (cardprint::LoadPicture(PicturePath(), &picture, &error, 2048) &&
      picture.rgb.size() != static_cast<std::size_t>(picture.width) * picture.height * 3)
    std::abort();
  // Read for a box, shrunk and cut: never more dots than the box.
  if (cardprint::LoadPictureFor(PicturePath(), {300, 360, cardprint::PictureFit::Cover}, &picture, &error) &&
      (picture.width > 300 || picture.height > 360 ||
       picture.rgb.size() != static_cast<std::size_t>(picture.width) * picture.height * 3))
    std::abort();
  return 0;
}
