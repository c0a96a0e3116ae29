// The record codec on its own: layouts parsed (a malformed one comes back
// as a value), records decoded and encoded on several threads at once
// through one layout, each thread's results those of one thread alone.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "recio/record_codec.h"

namespace {

// Encodes the same generated records first on one thread, then on four at once through the same
// two layouts, and compares the results. Each call to the worker owns its buffer, text and
// diagnostics, so the layouts are all that the threads share. The exit status is 0 only when text
// and diagnostics both match.
struct Copy {
  std::string text;
  std::vector<recio::Diagnostic> diagnostics;
  bool operator==(const Copy&) const = default;
};

Copy copy(const recio::RecordFormat& in, const recio::RecordFormat& out, int seed) {
  Copy result;
  recio::EncodeBuffer buffer("\n");
  for (int i = 0; i < 2000; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%5d%10.3f", (i * seed) % 99991, i * 0.25 - seed);
    std::string text = line;
    // Column 4 lies inside the five-wide integer field, so record 5 of seed 1 turns from "    5"
    // into "   x5". This happens at i = 5, 102, 199 and so on.
    if (i % 97 == 5) text[3] = 'x'; // a bad character: a diagnostic, never a report
    const std::string_view view = text;
    std::int32_t id = 0;
    float value = 0;
    const recio::ReadItem read[] = {id, value};
    recio::decodeRecord(in, {&view, 1}, std::span<const recio::ReadItem>(read), result.diagnostics);
    const recio::WriteItem write[] = {id, value};
    recio::encodeRecord(out, std::span<const recio::WriteItem>(write), buffer, result.diagnostics);
  }
  result.text = buffer.text();
  return result;
}

} // namespace

int main() {
  const auto malformed = recio::RecordFormat::parse("(I5,F10.3");
  const auto* error = std::get_if<recio::FormatError>(&malformed);
  if (error == nullptr) {
    std::puts("a malformed layout was taken");
    return 1;
  }
  const auto in = recio::RecordFormat::parse("(I5,F10.3)");
  const auto out = recio::RecordFormat::parse("(I6,',',F12.4)");
  if (!std::holds_alternative<recio::RecordFormat>(in) ||
      !std::holds_alternative<recio::RecordFormat>(out)) {
    std::puts("a layout was refused");
    return 1;
  }
  const auto& inFormat = std::get<recio::RecordFormat>(in);
  const auto& outFormat = std::get<recio::RecordFormat>(out);
  constexpr int threads = 4;
  // The results are sized before a thread starts, so each thread assigns its own element and the
  // vector never reallocates under them.
  std::vector<Copy> alone, shared(threads);
  for (int t = 0; t < threads; ++t)
    alone.push_back(copy(inFormat, outFormat, t + 1));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] { shared[t] = copy(inFormat, outFormat, t + 1); });
  for (std::thread& thread : pool)
    thread.join();
  // Matching alone is not enough: without the diagnostics check, the test would pass even if the
  // bad characters went unnoticed.
  const bool same = shared == alone && !alone[0].diagnostics.empty();
  std::printf("malformed at column %zu; %d threads: %s\n", error->column, threads,
              same ? "as one thread" : "differ");
  return same ? 0 : 1;
}
