// Line input: every kind of line end, lines longer than the input buffer,
// and line ends that fall on the buffer's edge.
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "unit_fixture.h"
#include "units/unit_file.h"

using namespace recio;
using unittest::LibraryTest;
using unittest::RunEnded;

namespace {

class LineInput : public LibraryTest {
protected:
  // All lines of `bytes` as the library reads them.
  std::vector<std::string> lines(const std::string& bytes) {
    write("in.txt", bytes);
    return linesOf("in.txt");
  }
  // All lines of the file `name`.
  std::vector<std::string> linesOf(const char* name) {
    TextUnit::open(12, name, "old");
    UnitFile& u = *Run::current().units().connected(12);
    const SourcePlace here = SourcePlace::current();
    const Statement st = Run::current().statement(here);
    std::vector<std::string> out;
    try {
      for (;;)
        out.emplace_back(u.nextLine(st));
    } catch (const RunEnded& e) {
      EXPECT_EQ(e.status, 12);
    }
    Run::current().reset();
    return out;
  }
};

} // namespace

TEST_F(LineInput, EveryLineEnd) {
  using V = std::vector<std::string>;
  EXPECT_EQ(lines("a\nb\r\nc"), (V{"a", "b", "c"}));
  // A CR that is not followed by LF is a character of the record.
  EXPECT_EQ(lines("a\r\r\nb\r\r\n"), (V{"a\r", "b\r"}));
  EXPECT_EQ(lines("a\rb\rc\r"), (V{"a\rb\rc\r"}));
  EXPECT_EQ(lines("\r\n\r\r\n\r"), (V{"", "\r", "\r"}));
  EXPECT_EQ(lines("\n\n"), (V{"", ""}));
  EXPECT_EQ(lines(""), V{});
  EXPECT_EQ(lines(std::string("x\0y\n", 4)), (V{std::string("x\0y", 3)}));
}

TEST_F(LineInput, LongLinesAndEndsOnTheBufferEdge) {
  // Line ends around every power of two a reader's buffer may have.
  for (std::size_t buffer = 4096; buffer <= 1024 * 1024; buffer *= 2) {
    for (std::size_t at : {buffer - 2, buffer - 1, buffer, buffer + 1}) {
      std::string first(at, 'a');
      auto got = lines(first + "\r\nsecond\r\r\nthird\r\n");
      ASSERT_EQ(got.size(), 3u) << at;
      EXPECT_EQ(got[0], first);
      EXPECT_EQ(got[1], "second\r");
      EXPECT_EQ(got[2], "third");
    }
  }
  std::string huge(3 * 1024 * 1024 + 7, 'z');
  auto got = lines("short\n" + huge + "\nend");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], huge);
  EXPECT_EQ(got[2], "end");
}

#if !defined(_WIN32)
TEST_F(LineInput, ALongInputKeepsEveryLineAsItsBufferGrows) {
  // Lines of many widths, none longer than the first buffer, over several
  // MiB: from a file, whose size is known, and from a named pipe, whose
  // buffer moves from its first size to the large one with a line held in
  // part.
  std::vector<std::string> want;
  std::string bytes;
  for (std::size_t k = 0; bytes.size() < 3 * 1024 * 1024; ++k) {
    want.push_back(std::string(k * 7919 % 3000, static_cast<char>('a' + k % 26)) +
                   std::to_string(k));
    bytes += want.back() + (k % 3 == 0 ? "\r\n" : "\n");
  }
  EXPECT_EQ(lines(bytes), want);
  ASSERT_EQ(mkfifo("in.fifo", 0600), 0);
  std::thread writer([&bytes] {
    const int fd = ::open("in.fifo", O_WRONLY);
    for (std::size_t at = 0; fd >= 0 && at < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    if (fd >= 0) ::close(fd);
  });
  EXPECT_EQ(linesOf("in.fifo"), want);
  writer.join();
}
#endif
