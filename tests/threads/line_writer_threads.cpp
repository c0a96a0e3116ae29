// A unit's LineWriter writing from a thread of its own while the run's
// thread waits, the two taking turns with the run's own formatted writes,
// as layoutcsv's workers do: the file holds every line in the order of the
// turns. Built with ThreadSanitizer, which fails the run on any data race
// between the writer and the run's thread.
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "recio/text_unit.h"

using namespace recio;

int main() {
  constexpr int turns = 200;
  const char* const name = "line_writer_threads.txt";
  const RecordFormat row("(I5)");
  TextUnit unit = TextUnit::open(11, name, "unknown");
  LineWriter writer = unit.lineWriter();

  std::mutex mutex;
  std::condition_variable changed;
  int turn = 0; // even: the run's thread writes; odd: the writer's
  bool refused = false;
  std::thread worker([&] {
    for (int k = 0; k < turns; ++k) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return turn % 2 == 1; });
      const std::string lines = "w" + std::to_string(k) + "\r\nw" + std::to_string(k) + "b\r\n";
      if (!writer.write(lines)) refused = true;
      ++turn;
      changed.notify_all();
    }
  });
  std::string expected;
  for (int k = 0; k < turns; ++k) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return turn % 2 == 0; });
    const WriteItem value(k);
    unit.writeFormatted(row, std::span<const WriteItem>(&value, 1));
    char text[16];
    std::snprintf(text, sizeof text, "%5d\r\n", k);
    expected += text;
    expected += "w" + std::to_string(k) + "\r\nw" + std::to_string(k) + "b\r\n";
    ++turn;
    changed.notify_all();
  }
  worker.join();
  TextUnit::close(11);

  std::ifstream in(name, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(name);
  const bool same = written == expected && !refused;
  std::printf("%d turns of a formatted record and two lines from another thread: %s\n", turns,
              same ? "the file holds them in order" : "the file differs");
  return same ? 0 : 1;
}
