// Field editing, one field per iteration, over a spread of typical values.
#include "transfers/edit_input.h"
#include "transfers/edit_output.h"
#include "transfers/field_steps.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

// Values as a model run writes them: one to nine significant digits, mostly
// eight or nine, either sign, decimal exponents from minExp to maxExp.
std::vector<float> modelValues(int minExp, int maxExp, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> digits(1, 12); // 9 digits most often
  std::uniform_int_distribution<int> exponent(minExp, maxExp);
  std::vector<float> v(kCount);
  for (float& x : v) {
    const int n = std::min(digits(rng), 9);
    std::uint32_t mantissa = 1 + rng() % 9; // the leading digit
    for (int k = 1; k < n; ++k)
      mantissa = mantissa * 10 + rng() % 10;
    // mantissa * 10^(e - n + 1), so that the leading digit stands at 10^e
    const std::string text = std::to_string(mantissa) + "e" + std::to_string(exponent(rng) - n + 1);
    std::from_chars(text.data(), text.data() + text.size(), x);
    if ((rng() & 1) != 0) x = -x;
  }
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

// A field of each real-looking value: Fw.d (d >= 0) or Ew.(-d).
void modelOutput(benchmark::State& state, int w, int d, int minExp, int maxExp) {
  const std::vector<float> values = modelValues(minExp, maxExp, 7);
  char out[32];
  std::size_t i = 0;
  for (auto _ : state) {
    const float v = values[i++ & (kCount - 1)];
    if (d >= 0)
      recio::writeFixedField(out, w, d, v);
    else
      recio::writeExponentField(out, w, -d, v);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// Widths filled: the leading digit in the field's first integer column or a
// few columns further right.
void BM_EditOutputModelF8_3(benchmark::State& state) {
  modelOutput(state, 8, 3, -1, 3);
}
void BM_EditOutputModelF10_3(benchmark::State& state) {
  modelOutput(state, 10, 3, -1, 5);
}
void BM_EditOutputModelF10_5(benchmark::State& state) {
  modelOutput(state, 10, 5, -2, 3);
}
void BM_EditOutputModelE10_3(benchmark::State& state) {
  modelOutput(state, 10, -3, -5, 6);
}
void BM_EditOutputModelE15_7(benchmark::State& state) {
  modelOutput(state, 15, -7, -12, 12);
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

// Fields as a model run writes them: F10.5 filled to the width so that
// neighbours touch ("   4.814731375.41134" is two fields), mostly eight or
// nine significant digits, some negative.
std::vector<std::string> filledFields() {
  std::mt19937 rng(44);
  std::vector<std::string> fields;
  while (fields.size() < kCount) {
    const int whole = 1 + static_cast<int>(rng() % 4);
    const bool negative = whole < 4 && rng() % 3 == 0;
    std::string f = negative ? "-" : "";
    f += static_cast<char>('1' + rng() % 9);
    for (int k = 1; k < whole; ++k)
      f += static_cast<char>('0' + rng() % 10);
    f += '.';
    for (int k = 0; k < 5; ++k)
      f += static_cast<char>('0' + rng() % 10);
    fields.push_back(std::string(10 - f.size(), ' ') + f);
  }
  return fields;
}

// E10.3 fields with exponents from E-05 to E+06, either sign.
std::vector<std::string> exponentFields() {
  std::mt19937 rng(45);
  std::vector<std::string> fields;
  while (fields.size() < kCount) {
    std::string f = rng() % 2 != 0 ? "-0." : " 0.";
    f += static_cast<char>('1' + rng() % 9);
    f += static_cast<char>('0' + rng() % 10);
    f += static_cast<char>('0' + rng() % 10);
    const int exponent = -5 + static_cast<int>(rng() % 12);
    f += exponent < 0 ? "E-0" : "E+0";
    f += static_cast<char>('0' + std::abs(exponent));
    fields.push_back(f);
  }
  return fields;
}

// As a formatted read calls it: the value stored at once, the diagnostics
// looked at only when there are any.
void realInput(benchmark::State& state, const std::vector<std::string>& fields, int d) {
  std::size_t i = 0;
  recio::FieldDiagnostics diag;
  for (auto _ : state) {
    float value;
    const bool clean = recio::readRealField(fields[i++ & (kCount - 1)], d, value, diag);
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(clean);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EditInputF10_3(benchmark::State& state) {
  realInput(state, fixedFields(), 3);
}

void BM_EditInputF10_5Filled(benchmark::State& state) {
  realInput(state, filledFields(), 5);
}

void BM_EditInputE10_3Wide(benchmark::State& state) {
  realInput(state, exponentFields(), 3);
}

void BM_EditInputI4(benchmark::State& state) {
  std::vector<std::string> fields;
  for (const std::int32_t v : integerValues()) {
    std::string f(4, ' ');
    recio::writeIntegerField(f.data(), 4, v);
    fields.push_back(f);
  }
  std::size_t i = 0;
  recio::FieldDiagnostics diag;
  for (auto _ : state) {
    std::int32_t value;
    const bool clean = recio::readIntegerField(fields[i++ & (kCount - 1)], value, diag);
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(clean);
  }
  state.SetItemsProcessed(state.iterations());
}

// The same fields through the steps a compiled layout gives them, w and d
// known: one field per iteration, as a row program calls them.
void stepInput(benchmark::State& state, const std::vector<std::string>& fields, recio::OpKind kind,
               std::uint32_t w, std::uint32_t d) {
  const recio::FieldStep& step = recio::fieldStepFor(kind, w, d);
  // The fields hold nothing to report.
  struct None final : recio::FieldReporter {
    void report(const recio::FieldDiagnostics&, bool, std::string_view,
                std::size_t) const override {}
  } none;
  std::size_t i = 0;
  for (auto _ : state) {
    float value;
    const recio::ReadFields f{fields[i++ & (kCount - 1)], 0, w, d, &none};
    step.read(f, reinterpret_cast<char*>(&value), sizeof value, 1);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_StepInputF10_3(benchmark::State& state) {
  stepInput(state, fixedFields(), recio::OpKind::fixed, 10, 3);
}
void BM_StepInputF10_5Filled(benchmark::State& state) {
  stepInput(state, filledFields(), recio::OpKind::fixed, 10, 5);
}
void BM_StepInputE10_3Wide(benchmark::State& state) {
  stepInput(state, exponentFields(), recio::OpKind::exponent, 10, 3);
}

void stepOutput(benchmark::State& state, recio::OpKind kind, std::uint32_t w, std::uint32_t d,
                int minExp, int maxExp) {
  const recio::FieldStep& step = recio::fieldStepFor(kind, w, d);
  const std::vector<float> values = modelValues(minExp, maxExp, 7);
  char out[32];
  std::size_t i = 0;
  for (auto _ : state) {
    step.write(out, w, d, reinterpret_cast<const char*>(&values[i++ & (kCount - 1)]), sizeof(float),
               1);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_StepOutputModelF8_3(benchmark::State& state) {
  stepOutput(state, recio::OpKind::fixed, 8, 3, -1, 3);
}
void BM_StepOutputModelF10_3(benchmark::State& state) {
  stepOutput(state, recio::OpKind::fixed, 10, 3, -1, 5);
}
void BM_StepOutputModelF10_5(benchmark::State& state) {
  stepOutput(state, recio::OpKind::fixed, 10, 5, -2, 3);
}
void BM_StepOutputModelE10_3(benchmark::State& state) {
  stepOutput(state, recio::OpKind::exponent, 10, 3, -5, 6);
}

// RECIO_BENCH_ITERATIONS=N runs each benchmark exactly N times (for counting
// instructions); otherwise Google Benchmark decides.
void fixedIterations(benchmark::internal::Benchmark* b) {
  if (const char* n = std::getenv("RECIO_BENCH_ITERATIONS")) b->Iterations(std::atoll(n));
}

} // namespace

BENCHMARK(BM_StepInputF10_3)->Apply(fixedIterations);
BENCHMARK(BM_StepInputF10_5Filled)->Apply(fixedIterations);
BENCHMARK(BM_StepInputE10_3Wide)->Apply(fixedIterations);
BENCHMARK(BM_StepOutputModelF8_3)->Apply(fixedIterations);
BENCHMARK(BM_StepOutputModelF10_3)->Apply(fixedIterations);
BENCHMARK(BM_StepOutputModelF10_5)->Apply(fixedIterations);
BENCHMARK(BM_StepOutputModelE10_3)->Apply(fixedIterations);
BENCHMARK(BM_EditOutputF8_3)->Apply(fixedIterations);
BENCHMARK(BM_EditOutputF10_3)->Apply(fixedIterations);
BENCHMARK(BM_EditOutputE10_3)->Apply(fixedIterations);
BENCHMARK(BM_EditOutputI4)->Apply(fixedIterations);
BENCHMARK(BM_EditOutputModelF8_3)->Apply(fixedIterations);
BENCHMARK(BM_EditOutputModelF10_3)->Apply(fixedIterations);
BENCHMARK(BM_EditOutputModelF10_5)->Apply(fixedIterations);
BENCHMARK(BM_EditOutputModelE10_3)->Apply(fixedIterations);
BENCHMARK(BM_EditOutputModelE15_7)->Apply(fixedIterations);
BENCHMARK(BM_EditInputF10_3)->Apply(fixedIterations);
BENCHMARK(BM_EditInputF10_5Filled)->Apply(fixedIterations);
BENCHMARK(BM_EditInputE10_3Wide)->Apply(fixedIterations);
BENCHMARK(BM_EditInputI4)->Apply(fixedIterations);
