// The hydraulics extractor: flow, depth and velocity of every reach and
// two-hour step of one model run, converted to metric units, into a CSV file.
#pragma once

namespace flowcsv {

// Runs the extractor in the current directory and ends the process.
[[noreturn]] void run();

} // namespace flowcsv
