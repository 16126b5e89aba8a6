// Runs a fuzz target over its seed corpus and over fixed mutations of each seed (cut short, bytes changed,
// bytes repeated), for the normal test run: what the fuzzer once found stays found without it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The input in a buffer of exactly its size, so a read past the end is caught by the sanitizers.
void RunOne(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> exact(bytes);
  exact.shrink_to_fit();
  LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::vector<uint8_t>> seeds;
  for (int i = 1; i < argc; ++i) {
    if (!std::filesystem::is_directory(argv[i])) {
      std::fprintf(stderr, "%s: not a corpus folder\n", argv[i]);
      return 2;
    }
    for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
      std::ifstream in(entry.path(), std::ios::binary);
      seeds.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
  }
  std::size_t runs = 0;
  std::mt19937 random(20261225);
  RunOne({});
  for (const auto& seed : seeds) {
    RunOne(seed);
    ++runs;
    for (int round = 0; round < 40; ++round) {
      std::vector<uint8_t> mutated = seed;
      if (!mutated.empty() && round % 4 == 0) mutated.resize(random() % mutated.size());
      for (int k = 0; k < 1 + round % 5 && !mutated.empty(); ++k) {
        uint8_t& byte = mutated[random() % mutated.size()];
        byte = round % 3 == 0 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(byte ^ (1u << (random() % 8)));
      }
      if (!mutated.empty() && round % 7 == 0) {
        const std::size_t at = random() % mutated.size();
        mutated.insert(mutated.begin() + static_cast<long>(at), mutated.begin() + static_cast<long>(at), mutated.end());
      }
      RunOne(mutated);
      ++runs;
    }
  }
  std::printf("%zu inputs passed\n", runs);
  return 0;
}
