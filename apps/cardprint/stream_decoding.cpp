/*
 * Checks that a folder can take decoded cards, has the virtual printer's decoder write a job
 * stream into it, and lists what came out. DecodeFolderUsable changes nothing on disk and is meant
 * to run first, because DecodeIntoFolder deletes the "cards" subfolder without asking. The
 * pictures are found by looking through that subfolder afterwards, not reported by the decoder, so
 * a stream that broke off still yields its list.
 */
#include "stream_decoding.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace cardprint {

bool DecodeFolderUsable(const std::string& outDir, bool force, std::string* error) {
  std::error_code ec;
  // The folder, or the nearest one above it that is there: a folder that cannot be made is told before a whole
  // batch is drawn for it.
  std::filesystem::path there = std::filesystem::absolute(outDir, ec);
  while (!std::filesystem::exists(there, ec) && there.has_relative_path()) there = there.parent_path();
  // The search upwards stops at anything that exists, so a plain file in the middle of the path is
  // caught here.
  if (!std::filesystem::is_directory(there, ec)) {
    *error = there.string() + " is not a folder; give a folder for the card pictures";
    return false;
  }
  if (access(there.c_str(), W_OK | X_OK) != 0) {
    *error = "cannot make the folder " + outDir + ": cannot write in " + there.string() + ": " + std::strerror(errno);
    return false;
  }
  // A folder not made yet passes too, as there is nothing in it to mix with.
  if (force || !std::filesystem::is_directory(outDir, ec) || std::filesystem::is_empty(outDir, ec)) return true;
  *error = outDir + ": the folder is not empty; choose an empty or new folder, or --force to replace its cards";
  return false;
}

bool DecodeIntoFolder(const vprinter::StreamSource& source, const std::string& outDir, DecodedCards* decoded,
                      std::string* error) {
  std::error_code ec;
  const std::filesystem::path cards = std::filesystem::path(outDir) / "cards";
  // Removing a folder that is not there is no error. It has to happen before decoding, since the
  // listing below counts every entry under "cards".
  std::filesystem::remove_all(cards, ec);
  if (ec) {
    *error = cards.string() + ": cannot remove the earlier cards: " + ec.message();
    return false;
  }
  const bool clean = vprinter::DecodeStreamToDirectory(source, outDir, error);
  std::vector<std::filesystem::path> dirs;
  if (std::filesystem::is_directory(cards, ec))
    for (const auto& entry : std::filesystem::directory_iterator(cards, ec)) dirs.push_back(entry.path());
  // Directory iteration has no set order; sorting by path puts zero-padded card numbers in card
  // order.
  std::sort(dirs.begin(), dirs.end());
  decoded->cards = dirs.size();
  for (const auto& dir : dirs)
    for (const char* side : {"front.png", "back.png"})
      if (std::filesystem::exists(dir / side, ec)) decoded->pictures.push_back((dir / side).string());
  return clean;
}

void ShowDecoded(const char* heading, const DecodedCards& decoded) {
  std::printf("%s: %zu\n", heading, decoded.cards);
  for (const std::string& picture : decoded.pictures) std::printf("%s\n", picture.c_str());
}

}  // namespace cardprint
