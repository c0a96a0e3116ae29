// Rows read back as the tables print them: each field's printed forms and
// the keys they give, every value the library's own edits print read back to
// the digits it shows, and the fast ways (32 and 16 columns at a time) never
// taking a row the long way refuses (or reading it otherwise), whatever a
// damaged row holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "model/vesk_model.h"
#include "recio/record_format.h"
#include "runview/row_scan.h"
#include "runview/tables.h"
#include "transfers/edit_output.h"

using namespace runview;

namespace {

// Must differ from noValue and from every key a test expects, or a refused field would pass as a
// read one. The largest key expected in the tests here is 999999999.
constexpr std::int32_t fault = 0x7ABCDEF0; // the expected "key" of a refused field

recio::FieldSpec integer(std::uint32_t w) {
  return {recio::ItemKind::integer, w, 0};
}
recio::FieldSpec real(std::uint32_t w, std::uint32_t d) {
  return {recio::ItemKind::real, w, d};
}

// The key of a one-field row, the same both ways, or `fault`.
std::int32_t keyOf(const recio::FieldSpec& spec, bool exponent, const std::string& text) {
  // A real field's spec is the same for fixed and exponent form, so the separate flag picks the
  // form the row is read by.
  const RowShape shape = commaSeparated({spec}, false, {exponent});
  std::int32_t fast = 0, sixteen = 0, slow = 0;
  // With no ScanWay given, scanRow takes its default way; the next two calls force the other two
  // on the same text.
  const bool fastRead = scanRow(shape, text, &fast);
  const bool sixteenRead = scanRow(shape, text, &sixteen, ScanWay::sixteen);
  const bool slowRead = scanRow(shape, text, &slow, ScanWay::charByChar);
  EXPECT_EQ(fastRead, slowRead) << '"' << text << '"';
  EXPECT_EQ(sixteenRead, slowRead) << '"' << text << '"';
  // A refused field has no key worth comparing. The checks above are non-fatal, so a disagreement
  // has already been reported by the time this returns.
  if (!fastRead || !slowRead) return fault;
  EXPECT_EQ(fast, slow) << '"' << text << '"';
  EXPECT_EQ(sixteen, slow) << '"' << text << '"';
  return fast;
}

// The digits a fixed-point text spells, its point left out: "-12.345" is
// -12345.
std::int32_t spelled(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c == '-' || (c >= '0' && c <= '9')) digits += c;
  // std::stol throws on text without digits, hence the test for a lone sign. Leading zeros vanish:
  // "0.005" gives "0005", then 5. The cast cannot overflow for fields of up to ten columns, as the
  // point leaves at most nine digits.
  return digits == "-" || digits.empty() ? 0 : static_cast<std::int32_t>(std::stol(digits));
}

} // namespace

// Accepted forms stand beside near misses that must be refused: a blank or sign among the digits,
// a point in another column, a byte above 0x7F. Each goes through keyOf, so all three ways of
// scanning must agree on it.
TEST(RowScan, EachPrintedFormAndItsKey) {
  const struct {
    recio::FieldSpec spec;
    bool exponent;
    const char* text;
    // Integer and fixed keys are the digits without the point. An exponent key is (100 + exponent)
    // * 1000 + the three decimals, with the sign of the value: 0.416E+01 gives 101 * 1000 + 416 =
    // 101416, and -0.614E-05 gives -(95 * 1000 + 614) = -95614. Zero is plain 0, not 100000.
    std::int32_t key;
  } cases[] = {
      {integer(4), false, "  17", 17},
      {integer(4), false, "  -5", -5},
      {integer(4), false, "9999", 9999},
      {integer(4), false, "****", noValue},
      {integer(4), false, "    ", fault},
      {integer(4), false, " 1 7", fault},
      {integer(4), false, " -+7", fault},
      {integer(4), false, "  7-", fault},
      {real(8, 3), false, "  -2.832", -2832},
      {real(8, 3), false, "   0.005", 5},
      {real(8, 3), false, "    .500", 500}, // the leading 0 where there was no room
      {real(8, 3), false, "   -.500", -500},
      {real(8, 3), false, "2951.130", 2951130},
      {real(8, 3), false, "********", noValue},
      {real(8, 3), false, "Inf     ", noValue},
      {real(8, 3), false, "-NaN    ", noValue},
      {real(8, 3), false, "  1.x34 ", fault},
      {real(8, 3), false, "  12.34 ", fault},
      {real(8, 3), false, " 1 2.345", fault},
      {real(8, 3), false, " --2.000", fault},
      {real(8, 3), false, " 2-2.000", fault},
      {real(8, 3), false, "  2.000-", fault},
      {real(8, 3), false, "   2,000", fault},
      {real(8, 3), false, "   2.0 0", fault},
      {real(8, 3), false, "Inf    x", fault},
      {real(8, 3), false, "   \xb2.000", fault},
      {real(10, 3), false, "174463.938", 174463938},
      {real(10, 3), false, "-99999.999", -99999999},
      {real(10, 1), false, "99999999.9", 999999999},
      {real(10, 1), false, "      -0.1", -1},
      {real(10, 3), true, " 0.416E+01", 101416},
      {real(10, 3), true, "-0.614E-05", -95614},
      {real(10, 3), true, " 0.000E+00", 0},
      {real(10, 3), true, "  .416E+00", 100416},
      {real(10, 3), true, " 1.416E+01", fault},
      {real(10, 3), true, " 0.416E 01", fault},
      {real(10, 3), true, " 0.416F+01", fault},
      {real(10, 3), true, " 0.416E+0x", fault},
      {real(10, 3), true, "**********", noValue},
  };
  for (const auto& c : cases)
    EXPECT_EQ(keyOf(c.spec, c.exponent, c.text), c.key) << '"' << c.text << '"';
}

// The order holds because three decimals stay below 1000, so the exponent decides first: 0.999E-05
// gives 95999 and 0.100E-04 gives 96100. Negative values mirror this, -0.100E+02 giving -102100,
// below -101999 for -0.999E+01.
TEST(RowScan, ExponentKeysKeepTheOrderOfTheValues) {
  const char* ascending[] = {"-0.100E+02", "-0.999E+01", "-0.100E+01", "-0.500E-30", " 0.000E+00",
                             " 0.100E-44", " 0.999E-05", " 0.100E-04", " 0.416E+01", " 0.100E+39"};
  // Starting from the first entry's own key makes the first comparison an equality, so the loop
  // needs LE rather than LT.
  std::int32_t before = keyOf(real(10, 3), true, ascending[0]);
  for (const char* text : ascending) {
    const std::int32_t key = keyOf(real(10, 3), true, text);
    EXPECT_LE(before, key) << text;
    before = key;
  }
}

TEST(RowScan, EveryValueTheEditsPrintReadsBackToItsDigits) {
  std::mt19937 random(7);
  const struct { int w, d; } fields[] = {{8, 3}, {10, 3}, {10, 1}, {10, 5}};
  for (const auto& f : fields) {
    const recio::FieldSpec spec =
        real(static_cast<std::uint32_t>(f.w), static_cast<std::uint32_t>(f.d));
    for (int i = 0; i < 20000; ++i) {
      // Magnitudes from 1e-6 to 1e9, a fifth negative, now and then a value
      // at a rounding edge or beyond the field.
      const float magnitude = std::pow(10.0f, std::uniform_real_distribution<float>(-6, 9)(random));
      const float value = (random() % 5 == 0 ? -magnitude : magnitude);
      // The edit writes in place through data(), so the string must have the field's full width
      // beforehand.
      std::string text(static_cast<std::size_t>(f.w), ' ');
      recio::writeFixedField(text.data(), f.w, f.d, value);
      const std::int32_t key = keyOf(spec, false, text);
      // The expected key comes from the printed text, not from the float, so rounding in the edit
      // plays no part: a field showing 2.832 must give 2832 whatever value it was printed from.
      // Stars mean the value did not fit.
      EXPECT_EQ(key, text.find('*') != std::string::npos ? noValue : spelled(text)) << text;
    }
  }
  // Powers of two from -125 to 124 keep the values finite and their decimal exponents at two
  // digits. Only acceptance is checked here, besides the agreement keyOf demands.
  for (int i = 0; i < 20000; ++i) {
    const float value = std::ldexp(std::uniform_real_distribution<float>(-1, 1)(random),
                                   static_cast<int>(random() % 250) - 125);
    std::string text(10, ' ');
    recio::writeExponentField(text.data(), 10, 3, value);
    EXPECT_NE(keyOf(real(10, 3), true, text), fault) << text;
  }
  // 9999 and -999 just fill the four columns; 12345 does not fit and must come back as noValue.
  for (const std::int32_t value : {0, 7, -7, 9999, -999, 12345}) {
    std::string text(4, ' ');
    recio::writeIntegerField(text.data(), 4, value);
    EXPECT_EQ(keyOf(integer(4), false, text), text == "****" ? noValue : value) << text;
  }
}

TEST(RowScan, TheFastWayReadsADamagedRowAsTheLongWayDoes) {
  std::mt19937 random(11);
  // Mixes characters that belong in a row with ones that never do, including bytes that are
  // negative where char is signed.
  const std::string alphabet = " -+.,E*0123456789xI\t\r\x80\xff";
  for (const TableSpec& table : tableSpecs()) {
    const RowShape& shape = table.shape;
    ASSERT_FALSE(shape.fields.empty()) << table.id;
    // scanRow gets a bare pointer with no length, so each array needs one slot per field of the
    // shape.
    std::vector<std::int32_t> fast(shape.fields.size()), sixteen(shape.fields.size()),
        slow(shape.fields.size());
    for (int i = 0; i < 3000; ++i) {
      // A row as the programs print it, then one to three characters changed.
      std::string row(shape.width, ' ');
      for (const auto& [at, c] : shape.literals)
        row[at] = c;
      for (const RowField& f : shape.fields) {
        char* out = row.data() + f.start;
        const float value = std::uniform_real_distribution<float>(-2000, 20000)(random);
        // Fields of the remaining kinds are filled with "  01" over and over, so eight columns
        // hold "  01  01".
        if (f.kind == FieldKind::integer)
          recio::writeIntegerField(out, f.width, static_cast<std::int32_t>(value));
        else if (f.kind == FieldKind::fixed)
          recio::writeFixedField(out, f.width, f.decimals, value);
        else if (f.kind == FieldKind::exponent)
          recio::writeExponentField(out, f.width, f.decimals, value);
        else
          for (int k = 0; k < f.width; ++k)
            out[k] = "  01"[k % 4];
      }
      // The undamaged row has to be accepted first; otherwise all ways could agree simply by
      // refusing everything.
      ASSERT_TRUE(scanRow(shape, row, fast.data())) << row;
      // Counting down to 0 inclusive turns a remainder of 0 to 2 into one to three hits. A hit may
      // redraw the same character, so some rows stay valid.
      for (int n = static_cast<int>(random() % 3); n >= 0; --n)
        row[random() % row.size()] = alphabet[random() % alphabet.size()];
      const bool fastRead = scanRow(shape, row, fast.data());
      const bool sixteenRead = scanRow(shape, row, sixteen.data(), ScanWay::sixteen);
      const bool slowRead = scanRow(shape, row, slow.data(), ScanWay::charByChar);
      ASSERT_EQ(fastRead, slowRead) << table.id << ": " << row;
      ASSERT_EQ(sixteenRead, slowRead) << table.id << ": " << row;
      // scanRow and rowFault must give the same verdict: a refused row needs a message, an
      // accepted one an empty string.
      if (!fastRead) {
        EXPECT_FALSE(rowFault(shape, row, table.names).empty()) << row;
        continue;
      }
      EXPECT_TRUE(rowFault(shape, row, table.names).empty()) << row;
      // The fields a table reads (its own day and time are only checked).
      for (std::size_t f = 0; f < shape.fields.size(); ++f) {
        // Signed, because reachField can be negative and would turn into a huge number if compared
        // as size_t. A negative reachField means that every field's key is compared.
        const int field = static_cast<int>(f);
        if (field >= table.firstValue || field == table.reachField || field == table.dateField ||
            table.reachField < 0) {
          EXPECT_EQ(fast[f], slow[f]) << table.id << " field " << f << ": " << row;
          EXPECT_EQ(sixteen[f], slow[f]) << table.id << " field " << f << ": " << row;
        }
      }
    }
  }
}

TEST(RowScan, FaultsNameTheFieldAndColumns) {
  const TableSpec& flow = tableSpecs()[0];
  const std::string good = " 152,   1, 152.083,   1,   2.832,   3.048,   1.524,";
  std::vector<std::int32_t> keys(flow.shape.fields.size());
  ASSERT_TRUE(scanRow(flow.shape, good, keys.data()));
  EXPECT_EQ(keys[2], 152083);
  EXPECT_EQ(keys[6], 1524);
  std::string bad = good;
  // Index 29 is column 30, inside the fifth field at indexes 24 to 31, which the message counts
  // from 1 as columns 25-32.
  bad[29] = 'x';
  EXPECT_EQ(rowFault(flow.shape, bad, flow.names),
            "the Flow field \"   2.x32\" (columns 25-32) is not a number as the table prints it");
  EXPECT_EQ(rowFault(flow.shape, good.substr(0, 40), flow.names),
            "the row has 40 characters, a row of this table 51");
  // Starts again from the good row so that the separator at index 32, column 33, is the only
  // damage.
  bad = good;
  bad[32] = ';';
  EXPECT_EQ(rowFault(flow.shape, bad, flow.names),
            "column 33 holds \";\" where a comma separates two fields");
}

TEST(RowScan, TheTablesShapesAreTheProgramsRows) {
  const std::size_t widths[] = {51, 118, 140, 388, 1010};
  // Fatal, since the loop indexes widths by table. The widths follow the order of tableSpecs(),
  // whose first entry the test above also relies on.
  ASSERT_EQ(tableSpecs().size(), std::size(widths));
  for (std::size_t i = 0; i < tableSpecs().size(); ++i) {
    const TableSpec& t = tableSpecs()[i];
    EXPECT_EQ(t.shape.width, widths[i]) << t.id;
    EXPECT_EQ(t.names.size(), t.reachField < 0 ? 3 : t.shape.fields.size()) << t.id;
    EXPECT_EQ(t.units.size(), t.valueCount()) << t.id;
  }
  // The key is the printed day times 1000, and a step is named by its end: .083 is one twelfth of
  // a day, so step 1, while 153.000 closes day 152 as its step 12 instead of opening day 153.
  EXPECT_EQ(dayStep(152083).day, 152);
  EXPECT_EQ(dayStep(152083).step, 1);
  EXPECT_EQ(dayStep(153000).day, 152);
  EXPECT_EQ(dayStep(153000).step, 12);
  EXPECT_EQ(dayStep(1083).day, 1);
}
