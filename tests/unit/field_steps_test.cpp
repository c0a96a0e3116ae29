// The field steps a compiled layout gives its fields read every field
// exactly as the general scan does (the usual field in one pass over its
// columns with w and d known, every other field through the scan), and
// write every value exactly as the edit of any width does.
#include "transfers/field_steps.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "run/run.h"
#include "transfers/edit_input.h"
#include "transfers/edit_output.h"
#include "transfers/field_report.h"
#include "unit_fixture.h"

namespace {

using namespace recio;
using unittest::LibraryTest;

class FieldSteps : public LibraryTest {};

// A field of w columns made mostly of what usual fields hold, now and then
// all blanks, with now and then a character out of place.
std::string randomField(std::mt19937& rng, int w, int d, bool exponent) {
  std::string f(static_cast<std::size_t>(w), ' ');
  const int mantissa = exponent ? w - 4 : w;
  const int start = static_cast<int>(rng() % static_cast<unsigned>(mantissa));
  for (int i = start; i < mantissa; ++i)
    f[static_cast<std::size_t>(i)] = static_cast<char>('0' + rng() % 10);
  if (rng() % 4 != 0 && mantissa - d - 1 >= 0) f[static_cast<std::size_t>(mantissa - d - 1)] = '.';
  if (start > 0 && rng() % 3 == 0) f[static_cast<std::size_t>(start - 1)] = rng() % 2 ? '-' : '+';
  if (exponent) {
    const std::string e = std::string(1, "EeDd"[rng() % 4]) + (rng() % 2 ? '-' : '+') +
                          static_cast<char>('0' + rng() % 3) + static_cast<char>('0' + rng() % 10);
    f.replace(static_cast<std::size_t>(w - 4), 4, e);
  }
  if (rng() % 12 == 0) f.assign(f.size(), ' '); // a value left out
  if (rng() % 8 == 0) f[rng() % f.size()] = " .-+xE"[rng() % 6];
  return f;
}

// A field's kind, width and decimals, and the step a layout gives it.
struct ReadClass {
  OpKind kind;
  int w, d;
  const FieldStep& step() const {
    return fieldStepFor(kind, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(d));
  }
};

// A read step's diagnostics raised as a statement's reports on the console.
class StatementReporter final : public FieldReporter {
public:
  StatementReporter(int unit, const Statement& st) : unit_(unit), st_(st) {}
  void report(const FieldDiagnostics& diag, bool isInteger, std::string_view field,
              std::size_t) const override {
    reportFieldDiagnostics(diag, isInteger, unit_, field, st_);
  }

private:
  int unit_;
  const Statement& st_;
};

TEST_F(FieldSteps, ReadEveryFieldAsTheScanDoes) {
  const ReadClass classes[] = {
      {OpKind::fixed, 10, 3},    {OpKind::fixed, 10, 5},    {OpKind::fixed, 10, 1},
      {OpKind::fixed, 8, 3},     {OpKind::fixed, 16, 7},    {OpKind::fixed, 3, 1},
      {OpKind::exponent, 10, 3}, {OpKind::exponent, 15, 7}, {OpKind::exponent, 7, 1}};
  std::mt19937 rng(17);
  // The reports go to the captured console; what matters is the value.
  const SourcePlace here = SourcePlace::current();
  const Statement st = Run::current().statement(here);
  const StatementReporter reporter{5, st};
  for (const ReadClass& c : classes) {
    const FieldStep& step = c.step();
    for (int k = 0; k < 20000; ++k) {
      const std::string field = randomField(rng, c.w, c.d, c.kind == OpKind::exponent);
      const RealInput scanned = readRealField(field, c.d);
      float value = 0.0f;
      // The field at a column of its line after other fields' characters
      // (digits, signs, points), near the line's start or far from it.
      std::string line;
      const std::size_t column = rng() % 24;
      for (std::size_t i = 0; i < column; ++i)
        line += "0123456789-+. E"[rng() % 15];
      line += field;
      const ReadFields fields{line, column, static_cast<std::uint32_t>(c.w),
                              static_cast<std::uint32_t>(c.d), &reporter};
      try {
        step.read(fields, reinterpret_cast<char*>(&value), sizeof value, 1);
      } catch (const unittest::RunEnded&) { // the tenth report of a number: counted afresh
        Run::current().reset();
        step.read(fields, reinterpret_cast<char*>(&value), sizeof value, 1);
      }
      ASSERT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(scanned.value))
          << '"' << field << "\" through " << c.w << "." << c.d;
    }
  }
}

// Several fields of one step at once (a run of values, as 100F10.3 reads
// them), the line now and then ending inside or before the last ones: each
// value as the scan gives it for its columns, blanks past the line's end.
TEST_F(FieldSteps, ReadSeveralFieldsAsTheScanDoesEach) {
  const ReadClass classes[] = {{OpKind::fixed, 10, 3},
                               {OpKind::fixed, 10, 5},
                               {OpKind::fixed, 8, 3},
                               {OpKind::fixed, 16, 7},
                               {OpKind::exponent, 10, 3}};
  std::mt19937 rng(29);
  const SourcePlace here = SourcePlace::current();
  const Statement st = Run::current().statement(here);
  const StatementReporter reporter{5, st};
  for (const ReadClass& c : classes) {
    const FieldStep& step = c.step();
    const auto w = static_cast<std::size_t>(c.w);
    for (int k = 0; k < 3000; ++k) {
      std::string whole;
      const std::size_t column = rng() % 24;
      for (std::size_t i = 0; i < column; ++i)
        whole += "0123456789-+. E"[rng() % 15];
      const std::size_t count = 2 + rng() % 6;
      for (std::size_t i = 0; i < count; ++i)
        whole += randomField(rng, c.w, c.d, c.kind == OpKind::exponent);
      // A line that ends early is a part of the whole: the bytes after its
      // end are still fields, which no read may take.
      std::string_view line = whole;
      if (rng() % 3 == 0) line = line.substr(0, column + rng() % (count * w));
      std::vector<float> values(count, -1.0f);
      const ReadFields fields{line, column, static_cast<std::uint32_t>(c.w),
                              static_cast<std::uint32_t>(c.d), &reporter};
      try {
        step.read(fields, reinterpret_cast<char*>(values.data()), sizeof(float), count);
      } catch (const unittest::RunEnded&) {
        Run::current().reset();
        step.read(fields, reinterpret_cast<char*>(values.data()), sizeof(float), count);
      }
      for (std::size_t i = 0; i < count; ++i) {
        std::string field(column + i * w < line.size() ? line.substr(column + i * w, w) : "");
        field.resize(w, ' ');
        const RealInput scanned = readRealField(field, c.d);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(values[i]),
                  std::bit_cast<std::uint32_t>(scanned.value))
            << "value " << i << " of " << count << ", \"" << field << "\" through " << c.w << "."
            << c.d << " at column " << column << " of \"" << line << '"';
      }
    }
  }
}

// Values of every magnitude a field shows: random bit patterns, and values
// whose digits end near a power of ten (where the text grows a column),
// with both signs and zeros.
std::vector<float> writtenValues(std::mt19937& rng) {
  std::vector<float> values = {0.0f, -0.0f, 0.5f, -0.5f, 1e8f, -99999.99f, 9999999.5f};
  for (int i = 0; i < 20000; ++i)
    values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(rng())));
  for (int k = -8; k <= 9; ++k)
    for (int i = 0; i < 200; ++i) {
      const float v =
          static_cast<float>(rng() % 2000000) / 1000000.0f * static_cast<float>(std::pow(10.0, k));
      values.push_back(rng() % 2 ? v : -v);
      values.push_back(std::nextafter(static_cast<float>(std::pow(10.0, k)), 0.0f));
    }
  return values;
}

TEST_F(FieldSteps, WriteEveryValueAsTheEditOfAnyWidthDoes) {
  std::mt19937 rng(19);
  const std::vector<float> values = writtenValues(rng);
  for (const OpKind kind : {OpKind::fixed, OpKind::exponent})
    for (const std::uint32_t w : {8u, 9u, 10u, 12u})
      for (std::uint32_t d = 0; d <= 8; ++d) {
        const FieldStep& step = fieldStepFor(kind, w, d);
        for (std::size_t i = 0; i + 3 <= values.size(); i += 3) {
          // One value (by the step and by its single-value form), and
          // three side by side.
          char got[3 * 12 + writeStepSlack], expected[3 * 12];
          for (std::size_t k = 0; k < 3; ++k)
            kind == OpKind::fixed ? writeFixedField(expected + k * w, static_cast<int>(w),
                                                    static_cast<int>(d), values[i + k])
                                  : writeExponentField(expected + k * w, static_cast<int>(w),
                                                       static_cast<int>(d), values[i + k]);
          const char* const bytes = reinterpret_cast<const char*>(&values[i]);
          step.write(got, w, d, bytes, sizeof(float), 1);
          ASSERT_EQ(std::string(got, w), std::string(expected, w))
              << (kind == OpKind::fixed ? "F" : "E") << w << "." << d << " of "
              << std::bit_cast<std::uint32_t>(values[i]);
          ASSERT_EQ(step.writeSingle(got, w, d, bytes, sizeof(float), 1), got + w);
          ASSERT_EQ(std::string(got, w), std::string(expected, w))
              << "the single step of " << (kind == OpKind::fixed ? "F" : "E") << w << "." << d
              << " of " << std::bit_cast<std::uint32_t>(values[i]);
          step.write(got, w, d, bytes, sizeof(float), 3);
          ASSERT_EQ(std::string(got, 3 * w), std::string(expected, 3 * w))
              << (kind == OpKind::fixed ? "F" : "E") << w << "." << d;
        }
      }
}

// Every I width class (and widths beside them) writes what the edit of any
// width writes: each count of digits, either sign, the largest and smallest
// values, one value and three side by side.
TEST_F(FieldSteps, WriteEveryIntegerAsTheEditOfAnyWidthDoes) {
  std::mt19937 rng(31);
  std::vector<std::int32_t> values = {0,         1,         -1,         9,         -9,    10,
                                      -10,       999,       -999,       1000,      -1000, INT32_MAX,
                                      INT32_MIN, 999999999, -999999999, 1000000000};
  for (int i = 0; i < 3000; ++i) {
    const auto digits = static_cast<int>(rng() % 10);
    auto v = static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(std::pow(10, digits)));
    values.push_back(rng() % 3 == 0 ? -v : v);
  }
  // Iw as the tables show it: right-justified, '-' before a negative value,
  // asterisks where it does not fit.
  const struct {
    std::uint32_t w;
    std::int32_t value;
    const char* text;
  } shown[] = {{3, 0, "  0"},       {3, 999, "999"},     {3, -99, "-99"},   {3, -100, "***"},
               {3, 1000, "***"},    {4, 7, "   7"},      {4, 365, " 365"},  {4, -12, " -12"},
               {4, 12345, "****"},  {5, 0, "    0"},     {5, 100, "  100"}, {5, -9999, "-9999"},
               {5, 99999, "99999"}, {5, 100000, "*****"}};
  for (const auto& c : shown) {
    char got[5 + writeStepSlack];
    const FieldStep& step = fieldStepFor(OpKind::integer, c.w, 0);
    const char* const bytes = reinterpret_cast<const char*>(&c.value);
    step.write(got, c.w, 0, bytes, sizeof c.value, 1);
    EXPECT_EQ(std::string(got, c.w), c.text) << "I" << c.w << " of " << c.value;
    step.writeSingle(got, c.w, 0, bytes, sizeof c.value, 1);
    EXPECT_EQ(std::string(got, c.w), c.text) << "the single step of I" << c.w << " of " << c.value;
  }
  for (std::uint32_t w = 1; w <= 11; ++w) {
    const FieldStep& step = fieldStepFor(OpKind::integer, w, 0);
    for (std::size_t i = 0; i + 3 <= values.size(); ++i) {
      char got[3 * 11 + writeStepSlack], expected[3 * 11];
      for (std::size_t k = 0; k < 3; ++k)
        writeIntegerField(expected + k * w, static_cast<int>(w), values[i + k]);
      const char* const bytes = reinterpret_cast<const char*>(&values[i]);
      ASSERT_EQ(step.write(got, w, 0, bytes, sizeof(std::int32_t), 1), got + w);
      ASSERT_EQ(std::string(got, w), std::string(expected, w)) << "I" << w << " of " << values[i];
      ASSERT_EQ(step.writeSingle(got, w, 0, bytes, sizeof(std::int32_t), 1), got + w);
      ASSERT_EQ(std::string(got, w), std::string(expected, w))
          << "the single step of I" << w << " of " << values[i];
      ASSERT_EQ(step.write(got, w, 0, bytes, sizeof(std::int32_t), 3), got + 3 * w);
      ASSERT_EQ(std::string(got, 3 * w), std::string(expected, 3 * w)) << "I" << w;
    }
  }
}

// Aw of texts of every length: right-justified in a wider field, cut to its
// first w characters in a narrower one, one text and three side by side.
TEST_F(FieldSteps, WriteEveryTextAsAwSays) {
  const std::string chars = "abcdefghijklmnopqrstuvwxyz";
  for (std::uint32_t w = 1; w <= 20; ++w)
    for (std::size_t size = 0; size <= 20; ++size) {
      const FieldStep& step = fieldStepFor(OpKind::text, w, 0);
      const std::string text =
          chars.substr(0, size) + chars.substr(0, size) + chars.substr(0, size);
      std::string one =
          size >= w ? text.substr(0, w) : std::string(w - size, ' ') + text.substr(0, size);
      char got[3 * 20 + writeStepSlack];
      ASSERT_EQ(step.write(got, w, 0, text.data(), size, 1), got + w);
      ASSERT_EQ(std::string(got, w), one) << "A" << w << " of " << size;
      ASSERT_EQ(step.writeSingle(got, w, 0, text.data(), size, 1), got + w);
      ASSERT_EQ(std::string(got, w), one) << "the single step of A" << w << " of " << size;
      ASSERT_EQ(step.write(got, w, 0, text.data(), size, 3), got + 3 * w);
      ASSERT_EQ(std::string(got, 3 * w), one + one + one) << "A" << w << " of " << size;
    }
}

} // namespace
