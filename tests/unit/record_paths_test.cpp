// Every way a record is written or read gives what format control's general
// walk gives: random value lists through random layouts, rows and others,
// each written and read by the path the library picks and by the general
// walk alone, byte for byte, value for value, diagnostic for diagnostic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "transfers/layout_syntax.h"
#include "transfers/record_engine.h"

namespace recio {
namespace {

// A layout and the kind of list item each of its values takes, in order
// (the whole layout once; a list longer than that reverts).
struct RandomLayout {
  std::string text;
  std::vector<ItemKind> kinds;
  std::vector<std::uint32_t> textWidths; // of each value's field, for A
};

const char* const integerFields[] = {"I3", "I4", "I5", "I7"};
const char* const fixedFields[] = {"F8.3", "F9.3", "F10.3", "F10.5", "F6.2", "F12.4", "F10.0"};
const char* const exponentFields[] = {"E10.3", "E12.4"};
const char* const trailers[] = {"','", "';'", "', '", "'abcdefghijk'"};

// Fields with their repeats, now and then a lead (nX) before one and, where
// `literals`, a trailer after it; now and then a group, and now and then
// something that makes the layout no row (a literal first, a record end).
RandomLayout randomLayout(std::mt19937& rng, bool literals) {
  RandomLayout layout;
  std::string items;
  const auto add = [&](const std::string& item) {
    if (!items.empty()) items += ", ";
    items += item;
  };
  if (literals && rng() % 8 == 0) add("'>'");
  const unsigned fields = 1 + rng() % 6;
  for (unsigned f = 0; f < fields; ++f) {
    if (rng() % 4 == 0) add(std::to_string(1 + rng() % 3) + "X");
    const unsigned repeat = rng() % 3 == 0 ? 1 + rng() % 4 : 1;
    std::string field;
    ItemKind kind;
    std::uint32_t width = 0;
    switch (rng() % 4) {
    case 0:
      field = integerFields[rng() % std::size(integerFields)];
      kind = ItemKind::integer;
      break;
    case 1:
      field = fixedFields[rng() % std::size(fixedFields)];
      kind = ItemKind::real;
      break;
    case 2:
      field = exponentFields[rng() % std::size(exponentFields)];
      kind = ItemKind::real;
      break;
    default:
      width = 1 + rng() % 6;
      field = "A" + std::to_string(width);
      kind = ItemKind::text;
    }
    std::string item = (repeat > 1 ? std::to_string(repeat) : "") + field;
    if (literals && rng() % 2 == 0)
      item += std::string(", ") + trailers[rng() % std::size(trailers)];
    const bool group = rng() % 8 == 0;
    const unsigned times = group ? 2 : 1;
    add(group ? "2(" + item + ")" : item);
    for (unsigned t = 0; t < times * repeat; ++t) {
      layout.kinds.push_back(kind);
      layout.textWidths.push_back(width);
    }
  }
  if (rng() % 10 == 0) add("/");
  layout.text = "(" + items + ")";
  return layout;
}

// Values for a list and the items over them: mostly of the kind their
// field takes, now and then of another; single values and runs of one kind.
struct RandomValues {
  std::vector<std::int32_t> integers;
  std::vector<float> reals;
  std::vector<char> texts;
  std::vector<WriteItem> items;
};

float randomReal(std::mt19937& rng) {
  switch (rng() % 8) {
  case 0:
    return 0.0f;
  case 1:
    return std::bit_cast<float>(static_cast<std::uint32_t>(rng())); // any, Inf and NaN too
  default:
    return static_cast<float>(static_cast<std::int32_t>(rng() % 2000000) - 1000000) /
           static_cast<float>(1u << (rng() % 12));
  }
}

RandomValues randomValues(std::mt19937& rng, const RandomLayout& layout) {
  RandomValues v;
  const std::size_t row = layout.kinds.size();
  const std::size_t count = rng() % 4 == 0 ? rng() % (2 * row + 2) : row;
  std::vector<ItemKind> kinds(count);
  constexpr std::size_t textLength = 6;
  for (std::size_t i = 0; i < count; ++i)
    kinds[i] = rng() % 12 == 0 ? static_cast<ItemKind>(rng() % 3) : layout.kinds[i % row];
  // Sized first: the items point into them.
  v.integers.resize(count);
  v.reals.resize(count);
  v.texts.resize(count * textLength);
  for (std::size_t i = 0; i < count; ++i) {
    v.integers[i] = rng() % 4 == 0 ? static_cast<std::int32_t>(rng())
                                   : static_cast<std::int32_t>(rng() % 20000) - 10000;
    v.reals[i] = randomReal(rng);
    for (std::size_t k = 0; k < textLength; ++k)
      v.texts[i * textLength + k] = static_cast<char>('a' + rng() % 26);
  }
  for (std::size_t i = 0; i < count;) {
    std::size_t run = 1;
    if (rng() % 3 == 0)
      while (i + run < count && kinds[i + run] == kinds[i] && run < 5)
        ++run;
    switch (kinds[i]) {
    case ItemKind::integer:
      v.items.push_back(run == 1 ? WriteItem(v.integers[i])
                                 : WriteItem(std::span<const std::int32_t>(&v.integers[i], run)));
      break;
    case ItemKind::real:
      v.items.push_back(run == 1 ? WriteItem(v.reals[i])
                                 : WriteItem(std::span<const float>(&v.reals[i], run)));
      break;
    case ItemKind::text:
      v.items.push_back(WriteItem::texts(&v.texts[i * textLength], run, 1 + rng() % textLength));
      break;
    }
    i += run;
  }
  return v;
}

LayoutProgram compiled(const std::string& text) {
  auto program = compileLayout(text);
  EXPECT_TRUE(std::holds_alternative<LayoutProgram>(program)) << text;
  return std::move(std::get<LayoutProgram>(program));
}

// The lines a write builds, each ended by CR LF.
class TextSink final : public RecordSink {
public:
  void commitRecord(std::size_t end) override { pending_ = lineEndAt(end); }
  std::string text(WriteEnd end) {
    const std::size_t size = end.lineEnd ? lineEndAt(end.size) : end.size;
    return {data_, size};
  }

private:
  char* grow(std::size_t offset, std::size_t bytes) override {
    buffer_.resize(std::max(offset + bytes + 1, 2 * buffer_.size()));
    data_ = buffer_.data();
    capacity_ = buffer_.size();
    return data_ + offset;
  }
  std::size_t lineEndAt(std::size_t end) {
    std::memcpy(roomAt(end, 2), "\r\n", 2);
    return end + 2;
  }
  std::vector<char> buffer_;
};

struct Encoded {
  std::string text;
  std::vector<Diagnostic> diagnostics;
};

// Through the path the engine picks, or through format control's walk.
Encoded encoded(const LayoutProgram& program, const RandomValues& v, bool advance, bool walk) {
  TextSink sink;
  std::vector<Diagnostic> diagnostics;
  const WriteList items = std::span<const WriteItem>(v.items);
  const WriteEnd end = walk ? writeRecordPastSlots(program, items, sink, diagnostics, advance)
                            : writeRecord(program, items, sink, diagnostics, advance);
  return {sink.text(end), std::move(diagnostics)};
}

TEST(RecordPaths, EveryWriteIsTheGeneralWalks) {
  std::mt19937 rng(7);
  int rows = 0;
  for (int i = 0; i < 6000; ++i) {
    const RandomLayout layout = randomLayout(rng, true);
    const LayoutProgram program = compiled(layout.text);
    rows += program.rowSlots().empty() ? 0 : 1;
    const RandomValues values = randomValues(rng, layout);
    const bool advance = rng() % 4 != 0;
    const Encoded picked = encoded(program, values, advance, false);
    const Encoded walked = encoded(program, values, advance, true);
    ASSERT_EQ(picked.text, walked.text) << layout.text;
    ASSERT_EQ(picked.diagnostics, walked.diagnostics) << layout.text;
  }
  EXPECT_GT(rows, 3000); // most layouts are rows: the fast path is what is held
}

// The values a read list stores, as bytes, from a list of the same shape
// as `shape` over storage of its own (zeros before the read).
struct ReadValues {
  std::vector<std::int32_t> integers;
  std::vector<std::int64_t> integers64;
  std::vector<float> reals;
  std::vector<double> reals64;
  std::vector<char> texts;
  std::vector<ReadItem> items;
};

ReadValues readValuesLike(const RandomValues& shape, bool wide) {
  ReadValues r;
  const std::size_t count = shape.integers.size();
  r.integers.assign(count, 0);
  r.integers64.assign(count, 0);
  r.reals.assign(count, 0.0f);
  r.reals64.assign(count, 0.0);
  r.texts.assign(shape.texts.size(), ' ');
  std::size_t i = 0;
  for (const WriteItem& item : shape.items) {
    const std::size_t n = item.count();
    switch (item.kind()) {
    case ItemKind::integer:
      r.items.push_back(wide ? ReadItem(std::span<std::int64_t>(&r.integers64[i], n))
                             : ReadItem(std::span<std::int32_t>(&r.integers[i], n)));
      break;
    case ItemKind::real:
      r.items.push_back(wide ? ReadItem(std::span<double>(&r.reals64[i], n))
                             : ReadItem(std::span<float>(&r.reals[i], n)));
      break;
    case ItemKind::text:
      r.items.push_back(ReadItem::texts(&r.texts[i * 6], n, item.elementSize()));
      break;
    }
    i += n;
  }
  return r;
}

template <class T> bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

TEST(RecordPaths, EveryReadIsTheGeneralWalks) {
  std::mt19937 rng(11);
  int rows = 0;
  for (int i = 0; i < 6000; ++i) {
    const RandomLayout layout = randomLayout(rng, false);
    const LayoutProgram program = compiled(layout.text);
    rows += program.rowSlots().empty() ? 0 : 1;
    // Lines as written, some characters changed, some lines cut short.
    const RandomValues written = randomValues(rng, layout);
    std::string text = encoded(program, written, true, true).text;
    for (unsigned k = rng() % 3; k > 0 && !text.empty(); --k)
      text[rng() % text.size()] = " -+.0123456789eEx*"[rng() % 18];
    std::vector<std::string> lineTexts;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = std::min(text.find("\r\n", at), text.size());
      lineTexts.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    for (std::string& line : lineTexts)
      if (rng() % 6 == 0) line.resize(rng() % (line.size() + 1));
    if (!lineTexts.empty() && rng() % 8 == 0) lineTexts.pop_back(); // the lines run out
    const std::vector<std::string_view> lines(lineTexts.begin(), lineTexts.end());
    // Read into a list of another shape now and then.
    const RandomValues shape = rng() % 4 == 0 ? randomValues(rng, layout) : written;
    const bool wide = rng() % 4 == 0;
    ReadValues picked = readValuesLike(shape, wide), walked = readValuesLike(shape, wide);
    std::vector<Diagnostic> pickedDiagnostics, walkedDiagnostics;
    std::vector<FieldPlace> pickedPlaces, walkedPlaces;
    LineSource pickedLines{lines}, walkedLines{lines};
    const DecodeResult a = readRecord(program, std::span<const ReadItem>(picked.items), pickedLines,
                                      pickedDiagnostics, pickedPlaces);
    const DecodeResult b = readRecordWalked(program, std::span<const ReadItem>(walked.items),
                                            walkedLines, walkedDiagnostics, walkedPlaces);
    SCOPED_TRACE(layout.text + " on \"" + text + "\"");
    ASSERT_EQ(a.lines, b.lines);
    ASSERT_EQ(a.complete, b.complete);
    ASSERT_EQ(pickedDiagnostics, walkedDiagnostics);
    ASSERT_EQ(pickedPlaces, walkedPlaces);
    ASSERT_TRUE(sameBytes(picked.integers, walked.integers));
    ASSERT_TRUE(sameBytes(picked.integers64, walked.integers64));
    ASSERT_TRUE(sameBytes(picked.reals, walked.reals));
    ASSERT_TRUE(sameBytes(picked.reals64, walked.reals64));
    ASSERT_TRUE(sameBytes(picked.texts, walked.texts));
  }
  EXPECT_GT(rows, 3000);
}

} // namespace
} // namespace recio
