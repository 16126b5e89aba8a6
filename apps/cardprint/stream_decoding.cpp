#include "stream_decoding.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace cardprint {

bool DecodeFolderUsable(const std::string& outDir, bool force, std::string* error) {
  std::error_code ec;
  if (force || !std::filesystem::is_directory(outDir, ec) || std::filesystem::is_empty(outDir, ec)) return true;
  *error = outDir + ": the folder is not empty; choose an empty or new folder, or --force to replace its cards";
  return false;
}

bool DecodeIntoFolder(const vprinter::StreamSource& source, const std::string& outDir, DecodedCards* decoded,
                      std::string* error) {
  std::error_code ec;
  const std::filesystem::path cards = std::filesystem::path(outDir) / "cards";
  std::filesystem::remove_all(cards, ec);
  if (ec) {
    *error = cards.string() + ": cannot remove the earlier cards: " + ec.message();
    return false;
  }
  const bool clean = vprinter::DecodeStreamToDirectory(source, outDir, error);
  std::vector<std::filesystem::path> dirs;
  if (std::filesystem::is_directory(cards, ec))
    for (const auto& entry : std::filesystem::directory_iterator(cards, ec)) dirs.push_back(entry.path());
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
