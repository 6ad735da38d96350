// write_hostile_files DIR: writes every hostile compiled help file into DIR,
// beside it NAME.want (what qunbuild's output must be, exit 0, or begin
// with, exit 1), and the list DIR/manifest of "NAME EXIT_CODE" lines.
// Also writes the sample's source, compiled file and text.
#include <cstdio>
#include <fstream>
#include <string>

#include "fault/hostile_files.h"

namespace {

bool Put(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_hostile_files DIR\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  std::string manifest;
  bool ok = Put(dir + "sample.txt", qh::HostileSampleSource()) &&
            Put(dir + "sample.HLX", qh::HostileSampleCompiled()) &&
            Put(dir + "sample.text", qh::HostileSampleText());
  for (const qh::HostileFile& f : qh::HostileFiles()) {
    ok = ok && Put(dir + f.name, f.bytes) && Put(dir + f.name + ".want", f.output);
    manifest += f.name + " " + std::to_string(f.exit_code) + "\n";
  }
  ok = ok && Put(dir + "manifest", manifest);
  if (!ok) {
    std::fprintf(stderr, "write_hostile_files: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
