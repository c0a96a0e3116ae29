// Whole records through a layout: the hydraulics row written to a unit, and
// a reach record read from one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "recio/record_format.h"
#include "recio/text_unit.h"

namespace {

using namespace recio;

void writeRow(benchmark::State& state) {
  // Seven values fill this row: the group 2(I4, ',') takes day and step, then come date, reach and
  // the last three reals. It is 51 characters long, 10 + 8 + 1 + 4 + 1 + 27.
  const RecordFormat row("(2(I4, ','), F8.3, ',', I4, ',', 3(F8.3, ','))");
  TextUnit out = TextUnit::open(50, "/dev/null", "unknown");
  std::int32_t day = 152, step = 0, reach = 7;
  float date = 152.083f, flow = 2.832f, depth = 3.048f, velocity = 1.524f;
  for (auto _ : state) {
    step = (step + 1) % 12;
    velocity += 0.001f;
    out.writeFormatted(row, day, step, date, reach, flow, depth, velocity);
  }
  TextUnit::close(50);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(writeRow);

void readReachRecord(benchmark::State& state) {
  // Sixteen values in 132 columns: 3 + 10 + 18 + 5 skipped + 96. The fprintf below must keep the
  // same widths, or the fields shift.
  const RecordFormat reachRecord("(I3, F10.3, 2F9.3, 5X, 12F8.3)");
  const char* name = "record_bench_reaches.txt";
  const int lines = 100000;
  if (FILE* f = std::fopen(name, "wb")) {
    for (int i = 0; i < lines; ++i)
      std::fprintf(f,
                   "%3d%10.3f%9.3f%9.3f     %8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f"
                   "%8.3f%8.3f\r\n",
                   i % 100, 100.0 + i % 977, 10.5, 0.0, 5.0, 5.1, 5.2, 5.3, 5.4, 5.5, 5.6, 5.7, 5.8,
                   5.9, 6.0, 6.1);
    std::fclose(f);
  }
  std::int32_t id = 0;
  float flow = 0, depth = 0, unused = 0, velocity[12];
  int left = 0;
  for (auto _ : state) {
    // left starts at 0, so the first pass opens the file too. Afterwards it is reopened every
    // 100000 records, before a read could run past its end, with the timer paused so that only
    // reading is measured.
    if (left == 0) {
      state.PauseTiming();
      TextUnit::close(51);
      TextUnit::open(51, name, "old");
      left = lines;
      state.ResumeTiming();
    }
    TextUnit::unit(51).readFormatted(reachRecord, id, flow, depth, unused,
                                     std::span<float>(velocity));
    --left;
  }
  TextUnit::close(51);
  std::remove(name);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(readReachRecord);

} // namespace
