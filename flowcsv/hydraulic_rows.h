// The hydraulics extractor's flow apart from its files: the days of the run's
// months, then per day a header record and per reach a reach record of the
// hydraulic output, each reach's values converted to metric units and handed
// out as twelve rows, one per time step. The program steps it over its units
// into the CSV table; the Python package steps it over the codec into arrays,
// so both hold the same values.
//
// A record source has dayHeader(unused, modelDay), reach(ReachRecord&) (the
// reach record and the record after it) and dayEnd() (the day's last
// record); a row sink has row(day, step, date, reach, flow, depth, velocity):
// the model's day, the step, its date, the reach, and flow (m3/s), depth (m)
// and velocity (m/s).
#pragma once

#include <array>
#include <cstdint>

#include "model/vesk_model.h"
#include "recio/arithmetic.h"

namespace flowcsv {

// The month (1 to 12) that begins on `day`, or 0 when no month begins on it.
inline int monthBeginningOn(std::int32_t day) {
  for (int month = 1; month <= vesk::monthsInYear; ++month)
    if (vesk::monthStartDay[month - 1] == day) return month;
  return 0;
}

// The days of `monthCount` months from `firstMonth`, which end in December.
inline std::int32_t daysOfMonths(int firstMonth, std::int32_t monthCount) {
  std::int32_t dayCount = 0;
  for (int m = 1; m <= monthCount; ++m)
    dayCount += vesk::monthLength[firstMonth + m - 2];
  return dayCount;
}

// What the flow needs of the run: its first calendar day, its days and its
// reaches.
struct HydraulicSpan {
  std::int32_t firstDay = 0;
  std::int32_t dayCount = 0;
  std::int32_t reachCount = 0;
};

// One reach record: identifier (not used), flow (ft3/s), depth (ft), a value
// not used, and the velocity (ft/s) of each time step.
struct ReachRecord {
  std::int32_t identifier = 0;
  float flow = 0, depth = 0, unused = 0;
  std::array<float, vesk::stepsPerDay> velocity{};
};

// Feet to metres, held as a 32-bit real.
inline constexpr float metresPerFoot = 0.3048f;

template <class Source, class Sink>
void copyHydraulics(const HydraulicSpan& span, Source& source, Sink& sink) {
  using recio::storeReal;
  using recio::wide;
  std::int32_t headerUnused = 0, modelDay = 0;
  ReachRecord record;
  for (std::int32_t dayIndex = 0; dayIndex < span.dayCount; ++dayIndex) {
    const std::int32_t day = span.firstDay + dayIndex;
    source.dayHeader(headerUnused, modelDay);
    for (std::int32_t reach = 1; reach <= span.reachCount; ++reach) {
      source.reach(record);
      const float flow =
          storeReal(wide(metresPerFoot) * metresPerFoot * metresPerFoot * record.flow);
      const float depth = storeReal(wide(metresPerFoot) * record.depth);
      for (std::int32_t step = 1; step <= vesk::stepsPerDay; ++step) {
        const float date = vesk::stepDate(day, step);
        const float velocity = storeReal(wide(record.velocity[step - 1]) * metresPerFoot);
        sink.row(modelDay, step, date, reach, flow, depth, velocity);
      }
    }
    source.dayEnd();
  }
}

} // namespace flowcsv
