// The platform layer on either system: bytes go to and from files
// unchanged, status new is an exclusive create, a failure is told in the
// system's words, and a null device is no terminal.
#include <filesystem>
#include <string>

#if defined(__linux__)
#include <sched.h>
#endif

#include "unit_fixture.h"
#include "units/platform.h"

using namespace recio;

namespace {

// Files are made through the fixture or through platform calls, and descriptors are judged by
// their sign: 0 or more is an open file, a negative value a failure. What the platform layer
// writes is read back by name through the fixture, and also by readAll over a platform descriptor,
// so that writing and reading are checked apart. Each descriptor is closed before its file is read
// by name.
class Platform : public unittest::LibraryTest {};

// The three-byte buffer forces repeated reads: 16 bytes take at least six. The loop stops at 0 or
// at a negative result, and the check after it tells the end of the file from a failure.
std::string readAll(int fd) {
  std::string bytes;
  char buffer[3];
  long n;
  while ((n = platform::readSome(fd, buffer, sizeof buffer)) > 0)
    bytes.append(buffer, static_cast<std::size_t>(n));
  EXPECT_EQ(n, 0);
  return bytes;
}

} // namespace

// The literal is split after \x1a because the e would otherwise be taken as another hex digit; the
// length 16 is given because the NUL would end a C string.
TEST_F(Platform, BytesGoInAndOutUnchanged) {
  // Line ends of every kind, the end-of-file character of old systems, NUL.
  const std::string bytes("a\r\nb\nc\rd\x1a"
                          "e\0f\r\r\n\xff",
                          16);
  int fd = platform::createExclusive("bytes.bin");
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(platform::writeAll(fd, bytes.data(), bytes.size()));
  platform::closeFile(fd);
  EXPECT_EQ(read("bytes.bin"), bytes);

  fd = platform::openForReading("bytes.bin");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(readAll(fd), bytes);
  platform::closeFile(fd);
}

TEST_F(Platform, ExclusiveCreateAndEmptying) {
  write("old.txt", "old contents");
  EXPECT_LT(platform::createExclusive("old.txt"), 0);
  const std::string words = platform::errorText(platform::lastError());
  EXPECT_FALSE(words.empty());
  // Windows messages commonly end in a full stop and a line end; the text must come without
  // either.
  EXPECT_EQ(words.find_first_of("\r\n"), std::string::npos) << words;
  EXPECT_NE(words.back(), '.') << words;
  EXPECT_EQ(read("old.txt"), "old contents");

  int fd = platform::openEmptied("old.txt");
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(platform::writeAll(fd, "new", 3));
  platform::closeFile(fd);
  EXPECT_EQ(read("old.txt"), "new");

  EXPECT_LT(platform::openForReading("missing.txt"), 0);
  EXPECT_LT(platform::openEmptied("no-such-folder/new.txt"), 0);
  EXPECT_FALSE(std::string(platform::errorText(platform::lastError())).empty());
}

TEST_F(Platform, FileKinds) {
  write("file.txt", "x");
  std::filesystem::create_directory("folder");
  const struct {
    const char* name;
    platform::FileKind kind;
  } cases[] = {
      {"file.txt", platform::FileKind::regular},
      {"folder", platform::FileKind::directory},
      {"missing.txt", platform::FileKind::missing},
      {"no-such-folder/missing.txt", platform::FileKind::missing},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::fileKind(c.name), c.kind) << c.name;
}

TEST_F(Platform, TheNullDeviceIsNoTerminal) {
#ifdef _WIN32
  const char* nullDevice = "NUL";
#else
  const char* nullDevice = "/dev/null";
#endif
  int fd = platform::openForReading(nullDevice);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(platform::isTerminal(fd));
  EXPECT_EQ(readAll(fd), "");
  platform::closeFile(fd);
}

#if defined(__linux__)
// The processors a program may use are those of its affinity, not the
// machine's count.
TEST_F(Platform, UsableProcessorsFollowTheAffinity) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(platform::usableProcessors(), CPU_COUNT(&all));
  int first = 0;
  while (!CPU_ISSET(first, &all))
    ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int usable = platform::usableProcessors();
  sched_setaffinity(0, sizeof all, &all);
  EXPECT_EQ(usable, 1);
}
#endif

// A write to a descriptor that takes no writes (a closed standard stream is
// held so) fails, and says how much went.
TEST_F(Platform, AWriteThatIsRefusedSaysHowMuchWent) {
  write("in.txt", "x");
  const int fd = platform::openForReading("in.txt");
  ASSERT_GE(fd, 0);
  std::size_t written = 99;
  EXPECT_FALSE(platform::writeAll(fd, "abc", 3, &written));
  EXPECT_EQ(written, 0u);
  platform::closeFile(fd);
}
