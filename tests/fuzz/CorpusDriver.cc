// SPDX-License-Identifier: BSD-3-Clause
// Runs every file of the given folders once through a fuzz target's entry
// point, without libFuzzer: the committed corpus and the reproducers of past
// findings become a regression test of the normal build. A finding ends the
// program as it ends the fuzzer (abort, sanitizer report, uncaught
// exception); the file that caused it is named first.

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

// The input being run, for the signal handler (which may only write).
char gCurrent[4096] = "";

void
NameTheInput(const int signal)
{
  static const char kText[] = "fuzz corpus driver: finding on input ";
  if (::write(STDERR_FILENO, kText, sizeof kText - 1) < 0 ||
      ::write(STDERR_FILENO, gCurrent, std::strlen(gCurrent)) < 0 || ::write(STDERR_FILENO, "\n", 1) < 0) {
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

int
main(int argc, char** argv)
{
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const fs::path folder(argv[i]);
    if (!fs::is_directory(folder)) {
      std::fprintf(stderr, "fuzz corpus driver: no folder %s\n", argv[i]);
      return 2;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file())
        inputs.push_back(entry.path());
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "fuzz corpus driver: no inputs (usage: %s FOLDER...)\n", argv[0]);
    return 2;
  }
  std::sort(inputs.begin(), inputs.end());

  int initArgc = 1;
  char** initArgv = argv;
  if (LLVMFuzzerInitialize)
    LLVMFuzzerInitialize(&initArgc, &initArgv);
  for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    std::signal(signal, NameTheInput);

  for (const fs::path& input : inputs) {
    std::snprintf(gCurrent, sizeof gCurrent, "%s", input.c_str());
    std::ifstream in(input, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::fprintf(stderr, "%zu inputs run without a finding\n", inputs.size());
  return 0;
}
