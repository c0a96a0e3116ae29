// The ecology extractor's flow apart from its files: every record of the
// ecology file over the season (per day, step and reach) handed out as one
// row with its fractional date. The program steps it over its units into the
// CSV table; the Python package steps it over the codec into arrays, so both
// hold the same values.
//
// A record source has record(EcologyRecord&); a row sink has dayBegins() and
// row(record, date).
#pragma once

#include <cstdint>

#include "model/vesk_model.h"

namespace ecocsv {

// One record of "ecol97c.csv": the reach, the day, the step (a real, 1.000 to
// 12.000) and the values: three in F10.1, 24 in F10.5, five in E10.3.
struct EcologyRecord {
  std::int32_t reach = 0;
  std::int32_t day = 0;
  float time = 0.0f;
  float values[vesk::ecology::valueCount] = {};
};

template <class Source, class Sink>
void copyEcology(std::int32_t reachCount, Source& source, Sink& sink) {
  EcologyRecord record;
  for (std::int32_t day = vesk::seasonFirstDay; day <= vesk::seasonLastDay; ++day) {
    sink.dayBegins();
    for (std::int32_t step = 1; step <= vesk::stepsPerDay; ++step) {
      for (std::int32_t reach = 1; reach <= reachCount; ++reach) {
        source.record(record);
        sink.row(record, vesk::stepDate(record.day, record.time));
      }
    }
  }
}

} // namespace ecocsv
