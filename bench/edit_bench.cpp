// Field editing, one field per iteration, over a spread of typical values.
#include "transfers/edit_input.h"
#include "transfers/edit_output.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kCount = 4096; // power of two: index with a mask

// Magnitudes from 1e-3 to 1e4, either sign: flows, levels, concentrations.
std::vector<float> realValues() {
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> exponent(-3.0f, 4.0f);
  std::vector<float> v(kCount);
  for (float& x : v)
    x = std::pow(10.0f, exponent(rng)) * ((rng() & 1) != 0 ? -1.0f : 1.0f);
  return v;
}

std::vector<std::int32_t> integerValues() {
  std::mt19937 rng(43);
  std::uniform_int_distribution<std::int32_t> value(-999, 9999);
  std::vector<std::int32_t> v(kCount);
  for (std::int32_t& x : v)
    x = value(rng);
  return v;
}

void fixedOutput(benchmark::State& state, int w, int d) {
  const std::vector<float> values = realValues();
  char out[32];
  std::size_t i = 0;
  for (auto _ : state) {
    recio::writeFixedField(out, w, d, values[i++ & (kCount - 1)]);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EditOutputF8_3(benchmark::State& state) {
  fixedOutput(state, 8, 3);
}
void BM_EditOutputF10_3(benchmark::State& state) {
  fixedOutput(state, 10, 3);
}

void BM_EditOutputE10_3(benchmark::State& state) {
  const std::vector<float> values = realValues();
  char out[10];
  std::size_t i = 0;
  for (auto _ : state) {
    recio::writeExponentField(out, 10, 3, values[i++ & (kCount - 1)]);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EditOutputI4(benchmark::State& state) {
  const std::vector<std::int32_t> values = integerValues();
  char out[4];
  std::size_t i = 0;
  for (auto _ : state) {
    recio::writeIntegerField(out, 4, values[i++ & (kCount - 1)]);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// Fields as the output side writes them.
std::vector<std::string> fixedFields() {
  std::vector<std::string> fields;
  for (const float v : realValues()) {
    std::string f(10, ' ');
    recio::writeFixedField(f.data(), 10, 3, v);
    fields.push_back(f);
  }
  return fields;
}

void BM_EditInputF10_3(benchmark::State& state) {
  const std::vector<std::string> fields = fixedFields();
  std::size_t i = 0;
  for (auto _ : state) {
    const recio::RealInput r = recio::readRealField(fields[i++ & (kCount - 1)], 3);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EditInputI4(benchmark::State& state) {
  std::vector<std::string> fields;
  for (const std::int32_t v : integerValues()) {
    std::string f(4, ' ');
    recio::writeIntegerField(f.data(), 4, v);
    fields.push_back(f);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const recio::IntegerInput r = recio::readIntegerField(fields[i++ & (kCount - 1)]);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_EditOutputF8_3);
BENCHMARK(BM_EditOutputF10_3);
BENCHMARK(BM_EditOutputE10_3);
BENCHMARK(BM_EditOutputI4);
BENCHMARK(BM_EditInputF10_3);
BENCHMARK(BM_EditInputI4);
