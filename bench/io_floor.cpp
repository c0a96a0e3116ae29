// The I/O floor of a program run: reads the same input files and writes the
// same number of output bytes, in large blocks, with no formatting at all.
// What a program takes beyond this is the cost of its editing.
//
//   io_floor [-o FILE BYTES]... INPUT...
//
// Each INPUT is read to its end; each FILE is created or emptied and gets
// BYTES bytes. Exit status 0, or 1 with a message when a file fails.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t blockSize = 256 * 1024;

struct Output {
  const char* name;
  unsigned long long bytes;
};

[[noreturn]] void fail(const char* what, const char* name) {
  std::fprintf(stderr, "io_floor: %s %s: %s\n", what, name, std::strerror(errno));
  std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
  std::vector<Output> outputs;
  std::vector<const char*> inputs;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && i + 2 < argc) {
      outputs.push_back({argv[i + 1], std::strtoull(argv[i + 2], nullptr, 10)});
      i += 2;
    } else {
      inputs.push_back(argv[i]);
    }
  }

  static char block[blockSize];
  std::memset(block, ' ', sizeof block);

  for (const char* name : inputs) {
    int fd = ::open(name, O_RDONLY);
    if (fd < 0) fail("cannot open", name);
    for (;;) {
      ssize_t n = ::read(fd, block, sizeof block);
      if (n < 0) fail("cannot read", name);
      if (n == 0) break;
    }
    ::close(fd);
  }

  for (const Output& out : outputs) {
    int fd = ::open(out.name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) fail("cannot create", out.name);
    unsigned long long left = out.bytes;
    while (left > 0) {
      std::size_t chunk = left < sizeof block ? static_cast<std::size_t>(left) : sizeof block;
      ssize_t n = ::write(fd, block, chunk);
      if (n < 0) fail("cannot write", out.name);
      left -= static_cast<unsigned long long>(n);
    }
    if (::close(fd) != 0) fail("cannot close", out.name);
  }
  return 0;
}
