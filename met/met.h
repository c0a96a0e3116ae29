// The meteorology merger: asks for up to five .prn column files and joins
// their lines side by side into "temp.met".
#pragma once

namespace met {

[[noreturn]] void run();

} // namespace met
