// Every float through Fw.d and Ew.d output: each field is compared with the
// independent reference, and each field written is read back with the
// library's reader, which must give the float nearest to its text (what
// std::from_chars gives). Counts and the first mismatches are reported.
//
//   every_float --all                  all 2^32 bit patterns (minutes)
//   every_float --sample               a spread and the edge regions (seconds)
//   every_float --from A --to B        patterns A <= bits < B (hex or decimal)
//   every_float --every N              a slice: one run of 65536 patterns in N
//   options: --formats F8.3,E10.3,...  (default F8.3,F10.1,F10.3,F10.5,E10.3,E15.7)
//            --threads N               (default: every core)
#include "transfers/edit_input.h"
#include "transfers/edit_output.h"
#include "transfers/field_steps.h"

#include "reference_edits.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct Format {
  char kind; // 'F' or 'E'
  int w;
  int d;
};

std::string name(const Format& f) {
  return f.kind + std::to_string(f.w) + "." + std::to_string(f.d);
}

struct Counts {
  std::uint64_t values = 0;
  std::uint64_t stars = 0;      // fields of asterisks (nothing to read back)
  std::uint64_t mismatches = 0; // field differs from the reference
  std::uint64_t readBack = 0;   // fields read back
  std::uint64_t readErrors = 0; // read back to another value, or with diagnostics
};

struct Mismatch {
  std::uint32_t bits;
  std::size_t format;
  std::string got;
  std::string expected; // the reference field, or what reading back should give
  std::string what;
};

constexpr std::size_t kShownMismatches = 10;
constexpr std::uint64_t kChunk = 1 << 16;

// Everything the threads share.
struct Run {
  std::vector<Format> formats;
  std::vector<std::uint32_t> list; // the patterns, unless a range is given
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  std::uint64_t step = 1;
  std::atomic<std::uint64_t> next{0}; // the next chunk of patterns to take
  std::atomic<std::uint64_t> done{0};
  std::mutex lock;
  std::vector<Counts> counts;
  std::vector<Mismatch> shown;

  // With a step, one chunk of kChunk patterns in every `step`: runs of
  // neighbours as in the full run, spread evenly.
  std::uint64_t size() const { return list.empty() ? (to - from) / step : list.size(); }
  std::uint32_t at(std::uint64_t i) const {
    if (!list.empty()) return list[i];
    return static_cast<std::uint32_t>(from + (i / kChunk * step * kChunk) + i % kChunk);
  }
};

// The float nearest the text of a field, as std::from_chars reads it once
// the leading blanks are dropped.
bool nearestFloat(std::string_view field, float& value) {
  while (!field.empty() && field.front() == ' ')
    field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ')
    field.remove_suffix(1);
  const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
  return result.ec == std::errc{} && result.ptr == field.data() + field.size();
}

bool same(float a, float b) {
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

std::string show(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g (%08X)", static_cast<double>(v),
                std::bit_cast<std::uint32_t>(v));
  return text;
}

void work(Run& run) {
  std::vector<Counts> counts(run.formats.size());
  std::vector<Mismatch> found;
  const std::uint64_t total = run.size();
  // Fields with guard bytes on both sides, compared whole: a byte written
  // beside the field shows as a mismatch.
  constexpr std::size_t kRoom = 80;
  constexpr std::size_t kGuard = 8;
  char gotRoom[kRoom];
  char expectedRoom[kRoom];
  char* const got = gotRoom + kGuard;
  char* const expected = expectedRoom + kGuard;
  // The steps a compiled layout gives each format's fields: they must write
  // and read exactly as the edits do.
  char stepRoom[kRoom];
  char* const stepGot = stepRoom + kGuard;
  std::vector<const recio::FieldStep*> steps;
  for (const Format& f : run.formats)
    steps.push_back(
        &recio::fieldStepFor(f.kind == 'F' ? recio::OpKind::fixed : recio::OpKind::exponent,
                             static_cast<std::uint32_t>(f.w), static_cast<std::uint32_t>(f.d)));
  // The last field read back per edit: neighbouring floats often write the
  // same text, which need not be read again.
  std::vector<std::array<char, kRoom>> lastRead(run.formats.size());
  for (;;) {
    const std::uint64_t first = run.next.fetch_add(kChunk);
    if (first >= total) break;
    const std::uint64_t last = std::min(first + kChunk, total);
    for (std::uint64_t i = first; i < last; ++i) {
      const std::uint32_t bits = run.at(i);
      const float value = std::bit_cast<float>(bits);
      for (std::size_t k = 0; k < run.formats.size(); ++k) {
        const Format& f = run.formats[k];
        Counts& c = counts[k];
        ++c.values;
        std::memset(gotRoom, '#', kRoom);
        std::memset(expectedRoom, '#', kRoom);
        if (f.kind == 'F') {
          recio::writeFixedField(got, f.w, f.d, value);
          reference::writeFixed(expected, f.w, f.d, value);
        } else {
          recio::writeExponentField(got, f.w, f.d, value);
          reference::writeExponent(expected, f.w, f.d, value);
        }
        const std::string_view field(got, static_cast<std::size_t>(f.w));
        std::memset(stepRoom, '#', kRoom);
        steps[k]->write(stepGot, static_cast<std::uint32_t>(f.w), static_cast<std::uint32_t>(f.d),
                        reinterpret_cast<const char*>(&value), sizeof value, 1);
        // The step may write scratch into the slack after its field, and
        // nothing past it: the slack is taken as the edit's, and a byte
        // written past it as a difference.
        const std::size_t slackEnd = kGuard + field.size() + recio::writeStepSlack;
        const bool pastSlack =
            std::memcmp(stepRoom + slackEnd, gotRoom + slackEnd, kRoom - slackEnd) != 0;
        std::memcpy(stepRoom + kGuard + field.size(), gotRoom + kGuard + field.size(),
                    recio::writeStepSlack);
        if (pastSlack) stepRoom[kRoom - 1] = '!';
        // Two fields' rooms compared whole; a difference is shown with a guard
        // byte on either side of the field.
        const auto differs = [&](const char* a, const char* b, const char* what) {
          if (std::memcmp(a - kGuard, b - kGuard, kRoom) == 0) return false;
          ++c.mismatches;
          if (found.size() < kShownMismatches)
            found.push_back({bits, k, std::string(a - 1, field.size() + 2),
                             std::string(b - 1, field.size() + 2), what});
          return true;
        };
        if (differs(stepGot, got, "the layout's step differs from the edit") ||
            differs(got, expected, "differs from the reference"))
          continue;
        if (field.find_first_not_of('*') == std::string_view::npos) {
          ++c.stars;
          continue;
        }
        ++c.readBack;
        if (std::memcmp(gotRoom, lastRead[k].data(), kRoom) == 0) continue;
        std::memcpy(lastRead[k].data(), gotRoom, kRoom);
        const recio::RealInput in = recio::readRealField(field, f.d);
        float stepValue = 0;
        if (in.diag.badCount == 0 && !in.diag.outOfRange) {
          const recio::ReadFields fields{field, 0, static_cast<std::uint32_t>(f.w),
                                         static_cast<std::uint32_t>(f.d), nullptr};
          steps[k]->read(fields, reinterpret_cast<char*>(&stepValue), sizeof stepValue, 1);
        }
        float nearest = 0;
        const bool parsed = nearestFloat(field, nearest);
        if (!parsed || !same(in.value, nearest) || !same(stepValue, in.value) ||
            in.diag.badCount != 0 || in.diag.outOfRange) {
          ++c.readErrors;
          if (found.size() < kShownMismatches)
            found.push_back(
                {bits, k, std::string(field), parsed ? show(nearest) : std::string("(no float)"),
                 "read back as " + show(in.value) +
                     (same(stepValue, in.value) ? "" : ", by the step " + show(stepValue)) +
                     (in.diag.badCount != 0 ? ", bad characters" : "") +
                     (in.diag.outOfRange ? ", out of range" : "")});
        }
      }
    }
    run.done.fetch_add(last - first);
  }
  const std::lock_guard<std::mutex> guard(run.lock);
  for (std::size_t k = 0; k < counts.size(); ++k) {
    Counts& c = run.counts[k];
    c.values += counts[k].values;
    c.stars += counts[k].stars;
    c.mismatches += counts[k].mismatches;
    c.readBack += counts[k].readBack;
    c.readErrors += counts[k].readErrors;
  }
  for (Mismatch& m : found)
    run.shown.push_back(std::move(m));
}

// Both signs of a pattern.
void addBoth(std::vector<std::uint32_t>& list, std::uint32_t bits) {
  list.push_back(bits & 0x7FFFFFFF);
  list.push_back(bits | 0x80000000);
}

void addNear(std::vector<std::uint32_t>& list, float v, int ulps) {
  const auto bits = static_cast<std::int64_t>(std::bit_cast<std::uint32_t>(std::fabs(v)));
  for (std::int64_t b = bits - ulps; b <= bits + ulps; ++b)
    if (b >= 0 && b <= 0x7FFFFFFF) addBoth(list, static_cast<std::uint32_t>(b));
}

float parse(const std::string& text) {
  float v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

// A spread over all patterns and the regions where edits go wrong first.
std::vector<std::uint32_t> sample(const std::vector<Format>& formats) {
  std::vector<std::uint32_t> list;
  // Every 65521st pattern.
  for (std::uint64_t b = 0; b < (std::uint64_t{1} << 32); b += 65521)
    list.push_back(static_cast<std::uint32_t>(b));
  // Zero, subnormals and the smallest normals; the largest floats, Inf, NaN.
  for (std::uint32_t b = 0; b < 4096; ++b)
    addBoth(list, b);
  for (std::uint32_t b = 0x007FF000; b < 0x00801000; ++b)
    addBoth(list, b);
  for (std::uint32_t b = 0x7F7FF000; b < 0x7F801000; ++b)
    addBoth(list, b);
  for (std::uint32_t b : {0x7FC00000u, 0x7FFFFFFFu, 0x7FBFFFFFu})
    addBoth(list, b);
  // Around each power of ten, and where rounding one of them up carries.
  for (int k = -45; k <= 38; ++k) {
    addNear(list, parse("1e" + std::to_string(k)), 64);
    for (const char* nines : {"9.995e", "9.9995e", "9.9999995e", "9.99999995e"})
      addNear(list, parse(nines + std::to_string(k)), 4);
  }
  // Halfway between two outputs of each edit, as near as floats get, and
  // the exact halves among floats (odd multiples of 2^-k, and odd integers
  // times 5 at the place the edit rounds).
  std::mt19937 rng(20240611);
  for (const Format& f : formats) {
    for (int i = 0; i < 3000; ++i) {
      // F: any digits then 5 one place beyond the last decimal; E: as many
      // digits as the edit keeps, then 5.
      const int kept = f.kind == 'F' ? 1 + static_cast<int>(rng() % 9) : std::min(f.d, 9);
      std::uint64_t low = 1;
      for (int k = 1; k < kept; ++k)
        low *= 10;
      const std::uint64_t digits = low + rng() % (9 * low);
      const int exponent = f.kind == 'F' ? -f.d - 1 : static_cast<int>(rng() % 80) - 45 - kept;
      addNear(list, parse(std::to_string(digits) + "5e" + std::to_string(exponent)), 2);
    }
  }
  for (int k = 1; k <= 24; ++k)
    for (std::uint32_t odd = 1; odd < 2048; odd += 2)
      addBoth(list, std::bit_cast<std::uint32_t>(std::ldexp(static_cast<float>(odd), -k)));
  for (std::uint32_t n = 1; n < 20000; n += 2)
    for (const std::uint32_t scale : {1u, 10u, 100u})
      if (n * 5 * scale < (1u << 24)) addBoth(list, std::bit_cast<std::uint32_t>(5.0f * n * scale));
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}

bool parseFormat(std::string_view text, Format& f) {
  if (text.size() < 4 || (text[0] != 'F' && text[0] != 'E')) return false;
  f.kind = text[0];
  const char* p = text.data() + 1;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(p, end, f.w);
  if (r.ec != std::errc{} || r.ptr == end || *r.ptr != '.') return false;
  r = std::from_chars(r.ptr + 1, end, f.d);
  return r.ec == std::errc{} && r.ptr == end && f.w >= 1 && f.w <= 64 && f.d >= 0 && f.d <= 30;
}

bool parseNumber(const char* text, std::uint64_t& n) {
  std::string_view s(text);
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  const auto r = std::from_chars(s.data(), s.data() + s.size(), n, base);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size() && n <= (std::uint64_t{1} << 32);
}

int usage() {
  std::fputs("usage: every_float (--all | --every N | --sample | --from A --to B)"
             " [--formats F8.3,E10.3,...] [--threads N]\n",
             stderr);
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  Run run;
  bool all = false;
  bool sampled = false;
  bool ranged = false;
  std::string formats = "F8.3,F10.1,F10.3,F10.5,E10.3,E15.7";
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool more = i + 1 < argc;
    if (arg == "--all") {
      all = true;
    } else if (arg == "--sample") {
      sampled = true;
    } else if (arg == "--every" && more) {
      all = true;
      if (!parseNumber(argv[++i], run.step) || run.step == 0) return usage();
    } else if (arg == "--from" && more) {
      ranged = true;
      if (!parseNumber(argv[++i], run.from)) return usage();
    } else if (arg == "--to" && more) {
      ranged = true;
      if (!parseNumber(argv[++i], run.to)) return usage();
    } else if (arg == "--formats" && more) {
      formats = argv[++i];
    } else if (arg == "--threads" && more) {
      threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
    } else {
      return usage();
    }
  }
  for (std::size_t start = 0; start <= formats.size();) {
    const std::size_t comma = std::min(formats.find(',', start), formats.size());
    Format f{};
    if (!parseFormat(std::string_view(formats).substr(start, comma - start), f)) return usage();
    run.formats.push_back(f);
    start = comma + 1;
  }
  if (all + sampled + ranged != 1) return usage();
  if (all) run.to = std::uint64_t{1} << 32;
  if (ranged && run.to <= run.from) return usage();
  if (sampled) run.list = sample(run.formats);
  run.counts.resize(run.formats.size());

  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back(work, std::ref(run));
  // Progress on long runs, every half minute.
  const std::uint64_t total = run.size();
  for (;;) {
    for (int i = 0; i < 300 && run.done.load() < total; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (run.done.load() >= total) break;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double part = static_cast<double>(run.done.load()) / static_cast<double>(total);
    std::fprintf(stderr, "%5.1f%% after %.0f s, about %.0f s to go\n", 100 * part, seconds,
                 seconds / part * (1 - part));
  }
  for (std::thread& t : pool)
    t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf("%llu float patterns, %u threads, %.1f s (%.1f ns per pattern and format)\n",
              static_cast<unsigned long long>(total), threads, seconds,
              seconds * 1e9 * threads / static_cast<double>(total) /
                  static_cast<double>(run.formats.size()));
  std::printf("%-8s %12s %12s %12s %12s %12s\n", "edit", "values", "mismatches", "asterisks",
              "read back", "read errors");
  bool clean = true;
  for (std::size_t k = 0; k < run.formats.size(); ++k) {
    const Counts& c = run.counts[k];
    std::printf(
        "%-8s %12llu %12llu %12llu %12llu %12llu\n", name(run.formats[k]).c_str(),
        static_cast<unsigned long long>(c.values), static_cast<unsigned long long>(c.mismatches),
        static_cast<unsigned long long>(c.stars), static_cast<unsigned long long>(c.readBack),
        static_cast<unsigned long long>(c.readErrors));
    clean = clean && c.mismatches == 0 && c.readErrors == 0 && c.values == total;
  }
  std::sort(run.shown.begin(), run.shown.end(),
            [](const Mismatch& a, const Mismatch& b) { return a.bits < b.bits; });
  for (std::size_t i = 0; i < run.shown.size() && i < kShownMismatches; ++i) {
    const Mismatch& m = run.shown[i];
    std::printf("%s of %s: \"%s\" %s; expected \"%s\"\n", name(run.formats[m.format]).c_str(),
                show(std::bit_cast<float>(m.bits)).c_str(), m.got.c_str(), m.what.c_str(),
                m.expected.c_str());
  }
  return clean ? 0 : 1;
}
