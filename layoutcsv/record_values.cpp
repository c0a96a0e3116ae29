/*
 * Builds the storage for one record and the lists that read into it and write from it. A first
 * pass over the fields counts what each array must hold; a second cuts the arrays into runs and
 * adds an item for each run. Both lists share the same storage, so decoded values can be encoded
 * without a copy between them.
 */
#include "layoutcsv/record_values.h"

#include <span>

namespace layoutcsv {

using recio::ItemKind;
using recio::ReadItem;
using recio::WriteItem;

RecordValues::RecordValues(const std::vector<recio::FieldSpec>& fields, NumberWidths widths)
    : fields_(fields), widths_(widths) {
  std::size_t integers = 0, reals = 0, textBytes = 0;
  for (const recio::FieldSpec& f : fields_) {
    if (f.kind == ItemKind::integer) ++integers;
    if (f.kind == ItemKind::real) ++reals;
    if (f.kind == ItemKind::text) textBytes += f.width;
  }
  // Sized once: the lists point into these arrays.
  (widths.integers64 ? integers64_.assign(integers, 0) : integers_.assign(integers, 0));
  (widths.reals64 ? reals64_.assign(reals, 0.0) : reals_.assign(reals, 0.0f));
  // One 64-bit kind is enough to leave the whole write list empty, texts included.
  const bool writable = !widths.integers64 && !widths.reals64;
  texts_.assign(textBytes, ' ');

  std::size_t nextInteger = 0, nextReal = 0, nextText = 0;
  for (std::size_t i = 0; i < fields_.size();) {
    const recio::FieldSpec& first = fields_[i];
    std::size_t run = 1; // fields of one kind (and texts of one width) side by side
    // Fields I, I, F, A4, A4, A6 give runs of 2, 1, 2 and 1; the texts then start at bytes 0 and 8
    // of 14.
    while (i + run < fields_.size() && fields_[i + run].kind == first.kind &&
           (first.kind != ItemKind::text || fields_[i + run].width == first.width))
      ++run;
    switch (first.kind) {
    case ItemKind::integer:
      if (widths.integers64) {
        reads_.emplace_back(std::span<std::int64_t>(integers64_.data() + nextInteger, run));
      } else {
        const std::span<std::int32_t> values(integers_.data() + nextInteger, run);
        reads_.emplace_back(values);
        if (writable) writes_.emplace_back(values);
      }
      nextInteger += run;
      break;
    case ItemKind::real:
      if (widths.reals64) {
        reads_.emplace_back(std::span<double>(reals64_.data() + nextReal, run));
      } else {
        const std::span<float> values(reals_.data() + nextReal, run);
        reads_.emplace_back(values);
        if (writable) writes_.emplace_back(values);
      }
      nextReal += run;
      break;
    case ItemKind::text: {
      char* chars = texts_.data() + nextText;
      reads_.push_back(ReadItem::texts(chars, run, first.width));
      if (writable) writes_.push_back(WriteItem::texts(chars, run, first.width));
      nextText += run * first.width;
      break;
    }
    }
    // A run is at least 1, so the loop always moves on.
    i += run;
  }
}

} // namespace layoutcsv
