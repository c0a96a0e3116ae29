/*
 * Turns columns of values into record text chunk by chunk, several chunks at a time, and hands the
 * text on in row order. writeColumns cycles through a ring of chunks: pool tasks fill them, each
 * with a ChunkEncoder borrowed from an idle list under a mutex, while the calling thread waits for
 * the oldest chunk and passes its text and diagnostics on. Missing values are first encoded like
 * the others, then their fields are overwritten with blanks at places worked out once beforehand.
 * For a layout with literals those places stay empty and nothing is blanked.
 */
#include "columns/fixed_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "columns/work_pool.h"

namespace columns {
namespace {

using recio::Diagnostic;
using recio::FieldSpec;
using recio::ItemKind;
using recio::WriteItem;

constexpr std::size_t chunkRows = 8192;

// Where each field of a record stands: the layout read once over blank
// lines, with its places.
std::vector<recio::FieldPlace> fieldPlaces(const CheckedLayout& layout) {
  std::vector<recio::FieldPlace> places;
  readOverBlankLines(layout, &places);
  return places;
}

// One thread's encoder of chunks of rows.
class ChunkEncoder {
public:
  ChunkEncoder(const CheckedLayout& layout, const std::vector<WriteColumn>& columns,
               const std::vector<recio::FieldPlace>& places, const WriteOptions& options)
      : layout_(layout), columns_(columns), places_(places), options_(options) {
    // Room for every field's width at once, so that the padded texts of one row stand side by side
    // and none overwrites another before the record is encoded.
    std::size_t padded = 0;
    for (const FieldSpec& f : layout.fields)
      padded += f.width;
    scratch_.assign(padded, ' ');
  }

  // Rows [first, end) into `text`.
  void encode(std::size_t first, std::size_t end, std::string& text,
              std::vector<std::pair<std::size_t, Diagnostic>>& diagnostics) {
    buffer_.clear();
    withMissing_.clear();
    for (std::size_t row = first; row < end; ++row) {
      items_.clear();
      bool someMissing = false;
      std::size_t nextText = 0;
      for (std::size_t i = 0; i < columns_.size(); ++i) {
        const WriteColumn& c = columns_[i];
        const FieldSpec& f = layout_.fields[i];
        someMissing = someMissing || (c.missing != nullptr && c.missing[row] != 0);
        switch (c.kind) {
        case ItemKind::integer:
          items_.emplace_back(c.integers[row]);
          break;
        case ItemKind::real:
          items_.emplace_back(c.reals[row]);
          break;
        case ItemKind::text: {
          const char* text = c.textBytes + c.textStarts[row];
          // A text ends where the next begins, so textStarts needs one entry more than there are
          // rows.
          const auto length = static_cast<std::size_t>(c.textStarts[row + 1] - c.textStarts[row]);
          if (f.width == 0) { // the whole text
            items_.push_back(WriteItem::text(text, length));
            break;
          }
          // Aw writes w characters: the text left-justified, blank-padded.
          char* padded = scratch_.data() + nextText;
          // With width 5, "ab" copies 2 bytes and gets 3 blanks, while "abcdefg" is cut to
          // "abcde".
          const std::size_t n = std::min<std::size_t>(length, f.width);
          std::memcpy(padded, text, n);
          std::memset(padded + n, ' ', f.width - n);
          items_.push_back(WriteItem::text(padded, f.width));
          nextText += f.width;
          break;
        }
        }
      }
      // Noted before encodeRecord appends to the buffer, while its size is still the offset at
      // which this row's text begins.
      if (someMissing) withMissing_.emplace_back(row, buffer_.size());
      found_.clear();
      recio::encodeRecord(*layout_.format, std::span<const WriteItem>(items_), buffer_, found_,
                          options_.advance);
      for (Diagnostic& d : found_)
        diagnostics.emplace_back(row, std::move(d));
    }
    text.assign(buffer_.text());
    // Blanking overwrites bytes in place and never changes the length, so the offsets noted for
    // later rows stay right.
    for (auto [row, start] : withMissing_)
      blankMissing(row, text, start);
  }

private:
  // The fields of the row's missing values, just encoded from `start`, made
  // blank.
  void blankMissing(std::size_t row, std::string& text, std::size_t start) {
    const std::string_view lineEnd = options_.lineEnd;
    for (std::size_t i = 0; i < columns_.size() && i < places_.size(); ++i) {
      const WriteColumn& c = columns_[i];
      if (c.missing == nullptr || c.missing[row] == 0) continue;
      const recio::FieldPlace& place = places_[i];
      std::size_t lineStart = start;
      for (std::size_t k = 0; k < place.line && lineStart != std::string_view::npos; ++k) {
        lineStart = text.find(lineEnd, lineStart);
        if (lineStart != std::string_view::npos) lineStart += lineEnd.size();
      }
      if (lineStart == std::string_view::npos) continue;
      std::size_t lineEndAt = text.find(lineEnd, lineStart);
      if (lineEndAt == std::string_view::npos) lineEndAt = text.size();
      const std::size_t from = lineStart + place.column;
      // Clipped to the line's end so that the line end itself survives: column 10 and width 8 on a
      // line of 14 characters blank offsets 10 to 13.
      const std::size_t to = std::min(from + place.width, lineEndAt);
      if (from < to) std::memset(text.data() + from, ' ', to - from);
    }
  }

  const CheckedLayout& layout_;
  const std::vector<WriteColumn>& columns_;
  const std::vector<recio::FieldPlace>& places_;
  const WriteOptions& options_;
  std::vector<WriteItem> items_;
  std::vector<char> scratch_;
  std::vector<Diagnostic> found_;
  // Initialized from options_, which must therefore stay declared above it.
  recio::EncodeBuffer buffer_{options_.lineEnd};
  // The rows with a missing value, and where each begins in buffer_.
  std::vector<std::pair<std::size_t, std::size_t>> withMissing_;
};

struct Chunk {
  std::size_t first = 0, end = 0;
  std::string text;
  std::vector<std::pair<std::size_t, Diagnostic>> diagnostics;
  std::uint64_t task = 0;
};

} // namespace

bool placesKnown(const CheckedLayout& layout) {
  return !layout.format->hasLiteral();
}

std::vector<std::pair<std::size_t, Diagnostic>>
writeColumns(const CheckedLayout& layout, const std::vector<WriteColumn>& columns, std::size_t rows,
             const WriteOptions& options, const std::function<void(std::string_view)>& out) {
  std::vector<std::pair<std::size_t, Diagnostic>> diagnostics;
  const std::vector<recio::FieldPlace> places =
      placesKnown(layout) ? fieldPlaces(layout) : std::vector<recio::FieldPlace>();
  // No more threads than the rows can use: 10000 rows allow at most 10000 / 8192 + 1 = 2.
  const int threads = static_cast<int>(std::min<std::size_t>(
      static_cast<std::size_t>(threadCount(options.threads)), rows / chunkRows + 1));
  std::vector<std::unique_ptr<ChunkEncoder>> encoders;
  for (int i = 0; i < threads; ++i)
    encoders.push_back(std::make_unique<ChunkEncoder>(layout, columns, places, options));
  std::mutex encodersMutex;
  std::vector<ChunkEncoder*> idle;
  for (auto& e : encoders)
    idle.push_back(e.get());
  std::vector<Chunk> chunks(static_cast<std::size_t>(2 * threads + 1));
  // Declared after the chunks, encoders and mutex its tasks use, so it is destroyed before them.
  WorkPool pool(threads > 1 ? threads : 0);

  // Rounded up: 20000 rows make 3 chunks, the last with 3616 rows; 0 rows make none, and `out` is
  // never called.
  const std::size_t chunkCount = (rows + chunkRows - 1) / chunkRows;
  std::size_t submitted = 0, taken = 0;
  auto takeBack = [&] {
    Chunk& c = chunks[taken % chunks.size()];
    pool.wait(c.task);
    out(c.text);
    for (auto& d : c.diagnostics)
      diagnostics.push_back(std::move(d));
    ++taken;
  };
  while (taken < chunkCount) {
    // A slot is filled again only after its chunk was taken back. With 3 slots, chunk 3 reuses
    // slot 0 and so waits until chunk 0 is handed out.
    while (submitted < chunkCount && submitted - taken < chunks.size()) {
      Chunk& c = chunks[submitted % chunks.size()];
      c.first = submitted * chunkRows;
      c.end = std::min(rows, c.first + chunkRows);
      c.text.clear();
      c.diagnostics.clear();
      c.task = pool.submit([&, chunk = &c] {
        ChunkEncoder* encoder;
        {
          // The lock covers just the borrowing, not the encoding. No more tasks may run at once
          // than there are encoders, since back() needs a list that is not empty.
          std::lock_guard lock(encodersMutex);
          encoder = idle.back();
          idle.pop_back();
        }
        encoder->encode(chunk->first, chunk->end, chunk->text, chunk->diagnostics);
        std::lock_guard lock(encodersMutex);
        idle.push_back(encoder);
      });
      ++submitted;
    }
    takeBack();
  }
  return diagnostics;
}

} // namespace columns
