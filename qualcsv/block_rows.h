// The water-quality extractor's flow apart from its files: every time step of
// the season (calendar days 152 to 273, twelve steps a day) read as one step
// block of each of the four model block files, then handed out as one row
// per reach. The program steps it over its units into the two CSV tables; the
// Python package steps it over the codec into arrays, so both hold the same
// values.
//
// A record source has stepBlocks(BlockHeader&, StepTables&) (one step block
// of each file, in the order the program reads them); a row sink has
// dayBegins() and row(header, date, reach, tables).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "model/vesk_model.h"

namespace qualcsv {

// The header record of a step block. The first field is read and not used;
// every file's header is read into the same values, so after a step they hold
// the last file's day and time.
struct BlockHeader {
  std::int32_t unused = 0;
  std::int32_t modelDay = 0;
  std::int32_t modelTime = 0;
};

// One table per variable, entry r for reach r + 1 of the current step.
struct StepTables {
  static constexpr std::size_t entries = vesk::maxReaches;
  float dissolvedOxygen[entries] = {}, temperature[entries] = {};
  float bod[entries] = {}, nod[entries] = {}, nit[entries] = {}, ss[entries] = {}, tp[entries] = {},
        uia[entries] = {};
  float clad[entries] = {}, pot[entries] = {}, mil[entries] = {}, do2up[entries] = {},
        do2p[entries] = {}, pinp[entries] = {};
  float o2up[entries] = {}, o2p[entries] = {}, tres[entries] = {}, tprod[entries] = {};

  // The tables each block file fills, in the order of its variable records.
  std::array<float*, 2> oxygen() { return {dissolvedOxygen, temperature}; }
  std::array<float*, 6> water() { return {bod, nod, nit, ss, tp, uia}; }
  std::array<float*, 4> production() { return {o2up, o2p, tres, tprod}; }
  std::array<float*, 6> plankton() { return {clad, pot, mil, do2up, do2p, pinp}; }
};

template <class Source, class Sink>
void copySeason(std::int32_t reachCount, Source& source, Sink& sink) {
  StepTables tables;
  BlockHeader header;
  for (std::int32_t day = vesk::seasonFirstDay; day <= vesk::seasonLastDay; ++day) {
    sink.dayBegins();
    for (std::int32_t step = 1; step <= vesk::stepsPerDay; ++step) {
      source.stepBlocks(header, tables);
      const float date = vesk::stepDate(day, step);
      for (std::int32_t reach = 1; reach <= reachCount; ++reach)
        sink.row(header, date, reach, tables);
    }
  }
}

} // namespace qualcsv
