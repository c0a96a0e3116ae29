// The ecology extractor: copies the model's ecology file "ecol97c.csv" of one
// run into the ecology CSV, one row per record, with the run code and a
// fractional date.
#pragma once

namespace ecocsv {

// The whole run: reads the run control, copies the records, ends the run.
[[noreturn]] void run();

} // namespace ecocsv
