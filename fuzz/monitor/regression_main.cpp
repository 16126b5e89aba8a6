// Runs the fuzz target over its seed corpus and a fixed set of pseudo-random inputs, for the normal test run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  std::size_t runs = 0;
  if (argc > 1 && std::filesystem::is_directory(argv[1])) {
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++runs;
    }
  }
  std::mt19937 random(20261221);
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> bytes(random() % 3000);
    for (auto& b : bytes) {
      // Mostly the bytes that matter to the parser, so the inputs reach deep.
      static const uint8_t kInteresting[] = {0x1B, '\r', 'G', 'S', ' ', 'Z', '[', 0xFF, 0x80, 0x1F, 'I', '3', '0'};
      b = random() % 3 == 0 ? static_cast<uint8_t>(random()) : kInteresting[random() % sizeof kInteresting];
    }
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    ++runs;
  }
  std::printf("%zu inputs passed\n", runs);
  return 0;
}
