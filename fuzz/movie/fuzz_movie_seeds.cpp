// Writes the movie fuzzer's seeds (the writer's sample movies) into the folder
// given, for fuzz builds without the shared seed generation.
#include "tools/mkassets/swf_writer.h"

#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::filesystem::create_directories(argv[1]);
  for (const auto& [name, bytes] : swfw::SampleMovies()) {
    std::ofstream f(std::string(argv[1]) + "/" + name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) return 1;
  }
  return 0;
}
