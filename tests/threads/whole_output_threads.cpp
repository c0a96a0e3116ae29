// Whole outputs made, written and committed on several threads at once, as
// the Python writer does with the interpreter's lock released: each file
// holds its own bytes and no partial is left. Built with ThreadSanitizer,
// which fails the run on any data race in the discipline's shared state.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "recio/whole_output.h"

int main() {
  constexpr int threads = 4;
  constexpr int rounds = 25;
  std::vector<std::thread> workers;
  std::vector<int> failures(threads, 0);
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([t, &failures] {
      for (int k = 0; k < rounds; ++k) {
        const std::string name = "whole_output_threads_" + std::to_string(t) + ".txt";
        const std::string text = std::to_string(t) + " " + std::to_string(k) + "\n";
        // Every other round is left uncommitted: its partial is removed.
        recio::WholeOutput output(name, recio::WholeOutput::Unfinished::removed);
        if (!output.write(text)) ++failures[t];
        if (k % 2 == 0 && !output.commit()) ++failures[t];
      }
    });
  }
  for (std::thread& worker : workers)
    worker.join();
  for (int t = 0; t < threads; ++t) {
    const std::string name = "whole_output_threads_" + std::to_string(t) + ".txt";
    std::ifstream in(name);
    const std::string got{std::istreambuf_iterator<char>(in), {}};
    const std::string want =
        std::to_string(t) + " " + std::to_string(rounds - 1 - (rounds % 2 == 0)) + "\n";
    if (failures[t] != 0 || got != want) {
      std::fprintf(stderr, "thread %d: %d failures, file holds \"%s\"\n", t, failures[t],
                   got.c_str());
      return 1;
    }
    std::remove(name.c_str());
  }
  return 0;
}
