// The water-quality extractor: copies the water-quality and biology results
// of one model run into two CSV tables and shows three biomass maxima.
#pragma once

namespace qualcsv {

// The whole run, from "Filename.dat" to the end of the run; never returns.
[[noreturn]] void run();

} // namespace qualcsv
