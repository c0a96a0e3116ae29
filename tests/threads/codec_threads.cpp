// One layout shared by several threads, each decoding and encoding its own
// lines at once: every thread's values, text and diagnostics must equal what
// one thread alone gives. Built with ThreadSanitizer, which fails the run on
// any data race in the codec's path.
#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "recio/record_codec.h"

using namespace recio;

namespace {

// What one pass over the lines gives: the encoded table and every
// diagnostic of decoding and encoding, in order.
struct Outcome {
  std::string text;
  std::vector<Diagnostic> diagnostics;
  bool operator==(const Outcome&) const = default;
};

Outcome copyLines(const RecordFormat& in, const RecordFormat& out,
                  const std::vector<std::string>& lines) {
  Outcome outcome;
  EncodeBuffer buffer("\n");
  std::int32_t ids[2];
  float reals[6];
  Text<4> tag;
  for (const std::string& line : lines) {
    const std::string_view view = line;
    const std::array<ReadItem, 3> reads{std::span<std::int32_t>(ids), std::span<float>(reals), tag};
    const std::array<WriteItem, 3> writes{std::span<const std::int32_t>(ids), tag,
                                          std::span<const float>(reals)};
    decodeRecord(in, {&view, 1}, reads, outcome.diagnostics);
    encodeRecord(out, writes, buffer, outcome.diagnostics);
  }
  outcome.text = buffer.text();
  return outcome;
}

// Lines of real-looking fields with bad characters, out-of-range values and
// short lines here and there.
std::vector<std::string> makeLines(unsigned seed, int count) {
  std::mt19937 rng(seed);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "%6d%5d%10.3f%10.3f%12.4E%10.3f%10.3f%10.3f ab%c", i,
                  static_cast<int>(rng() % 99999) - 49999, (rng() % 2000000) / 1000.0 - 1000,
                  (rng() % 99999) / 7.0, (rng() % 1000) * 1e30, (rng() % 999) / 3.0,
                  -(rng() % 999) / 9.0, (rng() % 999999) / 1000.0,
                  'a' + static_cast<int>(rng() % 26));
    std::string s = line;
    if (rng() % 50 == 0) s[rng() % s.size()] = "x?#"[rng() % 3];
    if (rng() % 80 == 0) s.resize(rng() % s.size());
    if (rng() % 90 == 0) s.replace(30, 12, "  1.0000E+99");
    lines.push_back(s);
  }
  return lines;
}

} // namespace

int main() {
  const RecordFormat in =
      std::get<RecordFormat>(RecordFormat::parse("(I6,I5,2F10.3,E12.4,3F10.3,A4)"));
  const RecordFormat out =
      std::get<RecordFormat>(RecordFormat::parse("(I6,',',I5,',',A4,',',F10.3,5(',',F12.4))"));
  constexpr int threads = 4;
  std::vector<std::vector<std::string>> work;
  std::vector<Outcome> alone;
  for (int t = 0; t < threads; ++t) {
    work.push_back(makeLines(100u + static_cast<unsigned>(t), 4000));
    alone.push_back(copyLines(in, out, work.back()));
  }
  // Each thread copies every thread's lines, in its own order.
  std::vector<std::vector<Outcome>> shared(threads, std::vector<Outcome>(threads));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (int k = 0; k < threads; ++k) {
        const int which = (t + k) % threads;
        shared[t][which] = copyLines(in, out, work[which]);
      }
    });
  for (std::thread& thread : pool)
    thread.join();
  int differing = 0;
  std::size_t diagnostics = 0;
  for (int t = 0; t < threads; ++t)
    for (int k = 0; k < threads; ++k) {
      if (!(shared[t][k] == alone[k])) ++differing;
      diagnostics += shared[t][k].diagnostics.size();
    }
  std::printf("%d threads, %d copies of 4000 lines each, %zu diagnostics: %d differ from one "
              "thread's\n",
              threads, threads * threads, diagnostics, differing);
  return differing == 0 && diagnostics != 0 ? 0 : 1;
}
