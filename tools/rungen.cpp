// rungen: writes a complete sample model run into a folder, in the exact
// columns that flowcsv, qualcsv, ecocsv and met read:
//
//   Filename.dat         prefix and run code, a title, the run input file name
//   runCC.inp            the run input file: months, first day, reach counts
//   RUNCC.16             hydraulics: one day block per day of the run
//   RUNCC.25/.50/.54/.55 water quality and biology: 1464 step blocks each
//                        (calendar days 152 to 273, twelve steps a day)
//   ecol97c.csv          ecology: one record per day, step and reach
//   met1.prn ...         meteorology column files, one header line and 1465
//                        two-hour data lines each
//   met_answers.txt      what met asks on the console: the count, the names
//
// The values come from a small made-up river: a spring freshet and summer
// storms in the flow, hydraulic geometry for depth and velocity, a seasonal
// and daily temperature cycle, oxygen that follows temperature and plant
// production, and three plant populations that grow and slough over the
// summer. Every value is a function of the seed, the day, the step and the
// reach, computed with IEEE additions, multiplications, divisions and square
// roots only and written from integers, so a seed gives the same bytes on
// every platform. A reach's values do not depend on how many reaches the run
// has.
//
// Every record is written through the layout of its file in
// model/vesk_model.h, the layout the tools read it with.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/vesk_model.h"
#include "recio/io_item.h"
#include "recio/record_format.h"
#include "transfers/edit_output.h"
#include "transfers/format_control.h"
#include "transfers/layout_program.h"

namespace {

// ---------------------------------------------------------------- the model

using vesk::maxReaches;
using vesk::monthLength;
using vesk::monthStartDay;
using vesk::seasonDays;
using vesk::seasonFirstDay;
using vesk::stepsPerDay;
constexpr int metDataLines = vesk::meteorology::dataLines;
constexpr int maxPrnFiles = vesk::meteorology::maxFiles;

// ---------------------------------------------------------------- options

struct Options {
  std::string dir;
  std::uint64_t seed = 1;
  int reaches = 10;
  int firstDay = 152;
  int months = 4;
  int prnFiles = 5;
  std::string prefix = "DEMO";
  std::string runCode = "01";
  bool realLooking = false;
};

constexpr std::string_view usage =
    "usage: rungen --dir DIR [--seed S] [--reaches N] [--first-day F] [--months M]\n"
    "              [--prn-files K] [--prefix PPPP] [--run-code CC] [--real-looking]\n"
    "Writes a sample model run into DIR (created if missing; files there are replaced).\n"
    "  --seed S       any unsigned number; the same seed gives the same bytes (default 1)\n"
    "  --reaches N    1 to 100 (default 10); qualcsv's reach count is min(N, 99)\n"
    "  --first-day F  the first day of a month: 1, 32, 60, ..., 335 (default 152)\n"
    "  --months M     1 to 12, ending in December at the latest (default 4)\n"
    "  --prn-files K  1 to 5 meteorology files for met (default 5)\n"
    "  --prefix PPPP  4 characters (default DEMO); --run-code CC: 2 characters (default 01)\n"
    "  --real-looking real fields as a model writes them: 1 to 9 significant digits,\n"
    "                 many filled to their width so that neighbours touch, negative\n"
    "                 values, E fields from E-05 to E+06, a few blank fields\n";

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "rungen: %s\n", message.c_str());
  std::exit(2);
}

long long number(std::string_view option, std::string_view text) {
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size())
    fail(std::string(option) + " needs a number, not \"" + std::string(text) + "\"");
  return value;
}

int monthOf(int day) {
  for (int m = 0; m < 12; ++m)
    if (monthStartDay[m] == day) return m;
  return -1;
}

Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage.data(), stdout);
      std::exit(0);
    }
    if (arg == "--real-looking") {
      o.realLooking = true;
      continue;
    }
    if (i + 1 >= argc) fail(std::string(arg) + ": missing value\n" + std::string(usage));
    std::string_view value = argv[++i];
    if (arg == "--dir")
      o.dir = value;
    else if (arg == "--seed") {
      std::uint64_t seed = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
      if (ec != std::errc() || end != value.data() + value.size())
        fail("--seed needs an unsigned number");
      o.seed = seed;
    } else if (arg == "--reaches")
      o.reaches = static_cast<int>(number(arg, value));
    else if (arg == "--first-day")
      o.firstDay = static_cast<int>(number(arg, value));
    else if (arg == "--months")
      o.months = static_cast<int>(number(arg, value));
    else if (arg == "--prn-files")
      o.prnFiles = static_cast<int>(number(arg, value));
    else if (arg == "--prefix")
      o.prefix = value;
    else if (arg == "--run-code")
      o.runCode = value;
    else
      fail("unknown option " + std::string(arg) + "\n" + std::string(usage));
  }
  if (o.dir.empty()) fail("--dir is required\n" + std::string(usage));
  if (o.reaches < 1 || o.reaches > maxReaches) fail("--reaches must be 1 to 100");
  const int month = monthOf(o.firstDay);
  if (month < 0) fail("--first-day must be the first day of a month (1, 32, 60, ..., 335)");
  if (o.months < 1 || month + o.months > 12)
    fail("--months must be at least 1 and the run must end in December at the latest");
  if (o.prnFiles < 1 || o.prnFiles > maxPrnFiles) fail("--prn-files must be 1 to 5");
  if (o.prefix.size() != 4) fail("--prefix must be 4 characters");
  if (o.runCode.size() != 2) fail("--run-code must be 2 characters");
  return o;
}

// ---------------------------------------------------------------- numbers

// splitmix64 finaliser: the whole source of randomness, keyed by position so
// that no value depends on the order in which values are made.
constexpr std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// What a random value is for; keeps the streams apart.
enum class Stream : std::uint64_t {
  stormDay = 1,
  stormSize,
  tributary,
  channel,
  weather,
  cloud,
  wind,
  pressure,
  growth,
  nutrient,
  shade,
  jitter,
  realLooking,
};

class Random {
public:
  explicit Random(std::uint64_t seed) : seed_(mix(seed)) {}

  // Uniform in [0, 1).
  double unit(Stream s, std::int64_t a, std::int64_t b = 0, std::int64_t c = 0) const {
    std::uint64_t h = mix(seed_ ^ static_cast<std::uint64_t>(s));
    h = mix(h ^ static_cast<std::uint64_t>(a));
    h = mix(h ^ static_cast<std::uint64_t>(b));
    h = mix(h ^ static_cast<std::uint64_t>(c));
    return static_cast<double>(h >> 11) * 0x1.0p-53;
  }
  // Uniform in [-1, 1).
  double signedUnit(Stream s, std::int64_t a, std::int64_t b = 0, std::int64_t c = 0) const {
    return 2.0 * unit(s, a, b, c) - 1.0;
  }
  // A smooth wander in [-1, 1] over t: random knots every `period` units of
  // t, joined by smoothstep curves.
  double wander(Stream s, std::int64_t key, std::int64_t t, std::int64_t period) const {
    const std::int64_t knot = t >= 0 ? t / period : (t - period + 1) / period;
    const double f = static_cast<double>(t - knot * period) / static_cast<double>(period);
    const double v0 = signedUnit(s, key, knot);
    const double v1 = signedUnit(s, key, knot + 1);
    return v0 + (v1 - v0) * (f * f * (3.0 - 2.0 * f));
  }

private:
  std::uint64_t seed_;
};

// cos(2 pi x) from a Taylor series after reduction to a quarter turn: the
// same bytes on every platform, unlike the library's cos.
double cosTurn(double x) {
  x -= std::floor(x + 0.5); // [-0.5, 0.5]
  x = std::fabs(x);
  double sign = 1.0;
  if (x > 0.25) {
    x = 0.5 - x;
    sign = -1.0;
  }
  const double t = 6.283185307179586 * x;
  const double t2 = t * t;
  double term = 1.0, sum = 1.0;
  for (int k = 1; k <= 10; ++k) {
    term *= -t2 / static_cast<double>((2 * k - 1) * (2 * k));
    sum += term;
  }
  return sign * sum;
}

// q raised to an integer power, by repeated squaring.
double power(double q, int n) {
  const bool invert = n < 0;
  unsigned e = static_cast<unsigned>(invert ? -n : n);
  double result = 1.0;
  while (e != 0) {
    if (e & 1U) result *= q;
    q *= q;
    e >>= 1;
  }
  return invert ? 1.0 / result : result;
}

// A bell of height 1 at `centre`, `width` days wide.
double bump(double day, double centre, double width) {
  const double z = (day - centre) / width;
  const double b = 1.0 / (1.0 + z * z);
  return b * b;
}

// Rises from 0 to 1 around `centre` (q < 1) or falls from 1 to 0 (q > 1).
double sCurve(int day, int centre, double q) {
  return 1.0 / (1.0 + power(q, day - centre));
}

double clamp(double v, double lo, double hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// Hour at the middle of two-hour step t (1 to 12): 1, 3, ..., 23.
double midHour(int step) {
  return 2.0 * step - 1.0;
}

// Daylight, 0 at night, 1 at noon of a clear midsummer day.
double daylight(double hour) {
  const double l = (cosTurn((hour - 12.5) / 24.0) + 0.3) / 1.3;
  return l > 0.0 ? l : 0.0;
}

// ---------------------------------------------------------------- the river

constexpr int stormCount = 40;

struct Hydraulics {
  double flow;  // cubic feet per second
  double depth; // feet
  double width; // feet
  double velocity[stepsPerDay];
  double stage[stepsPerDay]; // water surface, feet above datum
};

// The state of one reach at one two-hour step.
struct ReachState {
  double flowCfs, depthM;
  double temperature, oxygen, oxygenBefore;
  double bod, nod, nitrate, solids, phosphorus, ammonia;
  double clad, pot, epi;           // biomass, g/m2
  double plantUptake, plantOxygen; // g O2/m2/day
  double phosphorusUptake;         // mg P/m2/step
  double totalUptake, totalProduction, respiration, carbonProduction;
  double par, lightAtBed, extinction, background;
  double tempFactor[3], respFactor[3], lightFactor[3], production[3], loss[3];
  double phosphorusFactor;
  double pSupply, nSupply, totalN;
};

class River {
public:
  explicit River(std::uint64_t seed) : random_(seed) {
    double area = 1.0;
    for (int r = 1; r <= maxReaches; ++r) {
      area += 0.035;
      if (random_.unit(Stream::tributary, r) < 0.12)
        area += 0.15 + 0.6 * random_.unit(Stream::tributary, r, 1);
      drainage_[r] = area;
      channel_[r] = 0.85 + 0.3 * random_.unit(Stream::channel, r);
      shade_[r] = 0.05 + 0.55 * random_.unit(Stream::shade, r);
      growth_[r] = 0.6 + 0.8 * random_.unit(Stream::growth, r);
      nutrient_[r] = 0.7 + 0.6 * random_.unit(Stream::nutrient, r);
    }
    for (int k = 0; k < stormCount; ++k) {
      stormDay_[k] = 1 + static_cast<int>(365.0 * random_.unit(Stream::stormDay, k));
      const double u = random_.unit(Stream::stormSize, k);
      stormSize_[k] = 150.0 + 1800.0 * u * u;
    }
  }

  // Flow at the upstream end of the river (reach 1 has drainage 1).
  double headFlow(int day) const {
    double q = 300.0 + 2600.0 * bump(day, 128.0, 26.0) + 220.0 * bump(day, 330.0, 50.0);
    for (int k = 0; k < stormCount; ++k) {
      const int since = day - stormDay_[k];
      if (since >= 0 && since < 40) q += stormSize_[k] * power(0.72, since);
    }
    return q * (1.0 + 0.05 * random_.wander(Stream::weather, 1, day, 4));
  }

  double flow(int day, int reach) const { return headFlow(day) * drainage_[reach]; }

  Hydraulics hydraulics(int day, int reach) const {
    Hydraulics h{};
    h.flow = flow(day, reach);
    const double q4 = std::sqrt(std::sqrt(h.flow)); // Q^0.25
    const double q8 = std::sqrt(q4);                // Q^0.125
    h.depth = 0.28 * q4 * q8 * channel_[reach];
    const double meanVelocity = 0.33 * q4 / std::sqrt(channel_[reach]);
    h.width = h.flow / (h.depth * meanVelocity);
    const double bed = 1250.0 - 2.4 * (reach - 1);
    for (int t = 1; t <= stepsPerDay; ++t) {
      // Releases of a dam upstream make the flow swing during the day.
      const double swing = 1.0 + 0.07 * cosTurn((midHour(t) - 15.0) / 24.0);
      h.velocity[t - 1] =
          meanVelocity * swing * (1.0 + 0.01 * random_.signedUnit(Stream::jitter, day, reach, t));
      h.stage[t - 1] = bed + h.depth * (0.9 + 0.1 * swing);
    }
    return h;
  }

  double airTemperature(int day, double hour) const {
    return 16.0 - 11.0 * cosTurn((day - 20.0) / 365.0) + 5.5 * cosTurn((hour - 15.0) / 24.0) +
           2.5 * random_.wander(Stream::weather, 2, day * stepsPerDay, 5 * stepsPerDay);
  }

  // Share of clear-sky light that gets through the clouds, 0.3 to 1.
  double clearness(int day, int step) const {
    return 0.65 + 0.35 * random_.wander(Stream::cloud, 0, day * stepsPerDay + step, 18);
  }

  ReachState state(int day, int step, int reach) const {
    ReachState s{};
    const double hour = midHour(step);
    const Hydraulics h = hydraulics(day, reach);
    const double relativeFlow = h.flow / drainage_[reach] / 600.0; // about 1 in summer
    const double light = daylight(hour) * clearness(day, step);
    s.flowCfs = h.flow;
    s.depthM = 0.3048 * h.depth;

    s.temperature = 13.5 - 9.0 * cosTurn((day - 28.0) / 365.0) + 0.02 * (reach - 1) +
                    1.2 * cosTurn((hour - 16.0) / 24.0) +
                    1.5 * random_.wander(Stream::weather, 3, day * stepsPerDay + step, 36);

    // Plants: Cladophora early, pondweed late, epiphytes in between; floods
    // scour them.
    const double scour = 1.0 / (1.0 + 0.15 * relativeFlow * relativeFlow);
    const double grow =
        growth_[reach] * nutrient_[reach] * scour *
        (1.0 + 0.002 * step + 0.01 * random_.signedUnit(Stream::jitter, day, reach, 100 + step));
    s.clad = 260.0 * grow * sCurve(day, 178, 0.85) * sCurve(day, 236, 1.12);
    s.pot = 420.0 * grow * sCurve(day, 200, 0.93) * sCurve(day, 262, 1.10);
    s.epi = 110.0 * grow * sCurve(day, 190, 0.90) * sCurve(day, 248, 1.08);
    const double biomass = s.clad + s.pot + s.epi;

    const double warm = s.temperature - 20.0;
    const double respiration = 1.0 + 0.068 * warm + 0.0023 * warm * warm;
    s.plantUptake = 0.004 * biomass * respiration;
    s.plantOxygen = 0.012 * biomass * light * (1.0 - 0.0004 * warm * warm);

    s.bod = 1.3 + 0.9 * nutrient_[reach] * (relativeFlow > 1.0 ? relativeFlow : 1.0) +
            0.002 * biomass * (1.0 - light);
    s.nod = 0.4 + 0.5 * nutrient_[reach] + 0.15 * cosTurn(day / 30.0);
    s.nitrate = clamp(1.5 * nutrient_[reach] - 0.006 * (reach - 1) -
                          0.5 * sCurve(day, 190, 0.9) * (0.5 + 0.5 * light),
                      0.05, 5.0);
    s.solids = 4.0 + 9.0 * relativeFlow * relativeFlow +
               0.5 * random_.unit(Stream::jitter, day, reach, 200 + step);
    s.phosphorus = 0.035 + 0.04 * nutrient_[reach] * relativeFlow + 0.0006 * reach;
    s.ammonia = 0.002 + 0.012 * light * (s.temperature / 25.0) * nutrient_[reach];

    const double t = s.temperature;
    const double saturation = 14.62 - 0.3898 * t + 0.006969 * t * t - 0.00005897 * t * t * t;
    const double swing = 0.3 + 2.8 * biomass / 800.0;
    s.oxygen = saturation * (0.98 - 0.03 * s.bod / 3.0) + swing * cosTurn((hour - 15.0) / 24.0);
    s.oxygenBefore =
        saturation * (0.98 - 0.03 * s.bod / 3.0) + swing * cosTurn((hour - 17.0) / 24.0);

    s.totalUptake = s.plantUptake + 1.2 + 0.35 * s.bod;
    s.totalProduction = s.plantOxygen + 0.3 * light;
    s.respiration = 0.95 * s.totalUptake;
    s.carbonProduction = 0.375 * s.totalProduction;

    // Light in the water and the growth factors of the three plants.
    s.background = 0.25 + 0.002 * reach;
    s.extinction = s.background + 0.03 * s.solids + 0.0008 * biomass;
    s.par = 2100.0 * light * (1.0 - 0.5 * shade_[reach] * (1.0 - 0.5 * light));
    const double kd = s.extinction * s.depthM;
    s.lightAtBed = s.par / (1.0 + kd + 0.5 * kd * kd);
    const double optimum[3] = {18.0, 23.0, 20.0};
    const double plants[3] = {s.clad, s.pot, s.epi};
    const double saturating[3] = {150.0, 250.0, 100.0};
    for (int p = 0; p < 3; ++p) {
      const double z = (t - optimum[p]) / 12.0;
      s.tempFactor[p] = clamp(1.0 - z * z, 0.05, 1.0);
      s.respFactor[p] = respiration * (0.9 + 0.1 * p);
      s.lightFactor[p] = s.lightAtBed / (s.lightAtBed + saturating[p]);
      s.production[p] = 0.004 * plants[p] * s.tempFactor[p] * s.lightFactor[p];
      s.loss[p] = 0.0015 * plants[p] * (0.5 + relativeFlow);
    }
    s.phosphorusUptake = 0.6 * (s.production[0] + s.production[1] + s.production[2]) + 0.01;
    s.phosphorusFactor = s.phosphorus / (s.phosphorus + 0.03);
    // Loads in kg a day: mg/l times cfs times 2.4466.
    s.pSupply = s.phosphorus * h.flow * 2.4466;
    s.nSupply = s.nitrate * h.flow * 2.4466;
    s.totalN = s.nitrate + s.nod + 0.4;
    return s;
  }

  struct Weather {
    double solar, air, dewPoint, windSpeed, windDirection, cloudCover, pressure, humidity, rain;
  };

  Weather weather(int day, int hourStep) const {
    Weather w{};
    const double hour = 2.0 * hourStep;
    const int step = hourStep + 1;
    const double clear = clearness(day, step);
    w.solar = 1020.0 * daylight(hour) * clear;
    w.air = airTemperature(day, hour);
    w.dewPoint = w.air - 3.0 - 7.0 * clear * (0.5 + 0.5 * daylight(hour));
    w.windSpeed = clamp(2.0 + 1.6 * random_.wander(Stream::wind, 0, day * stepsPerDay + step, 9) +
                            1.2 * daylight(hour),
                        0.1, 30.0);
    w.windDirection = 225.0 + 80.0 * random_.wander(Stream::wind, 1, day * stepsPerDay + step, 30);
    w.cloudCover = clamp((1.0 - clear) / 0.7, 0.0, 1.0);
    w.pressure = 1013.25 + 9.0 * random_.wander(Stream::pressure, 0, day, 3);
    w.humidity = clamp(100.0 - 5.0 * (w.air - w.dewPoint), 15.0, 100.0);
    w.rain = 0.0;
    for (int k = 0; k < stormCount; ++k)
      if (stormDay_[k] == day && hourStep >= 6) w.rain += stormSize_[k] / 300.0;
    return w;
  }

  // Leaves on the bank trees: full in midsummer.
  static double leaves(int day) { return 0.8 + 0.2 * cosTurn((day - 200.0) / 365.0); }

  // Share of the sun's light that the banks of a reach take away.
  double shade(int reach, int day, double hour) const {
    const int r = (reach - 1) % maxReaches + 1;
    return clamp(shade_[r] * (1.6 - 0.6 * daylight(hour)) * leaves(day), 0.0, 1.0);
  }

private:
  Random random_;
  double drainage_[maxReaches + 1] = {};
  double channel_[maxReaches + 1] = {};
  double shade_[maxReaches + 1] = {};
  double growth_[maxReaches + 1] = {};
  double nutrient_[maxReaches + 1] = {};
  int stormDay_[stormCount] = {};
  double stormSize_[stormCount] = {};
};

// ---------------------------------------------------------------- output

// A file written through a large buffer, every line ending in CR LF.
class OutFile {
public:
  OutFile(const std::filesystem::path& path, bool crlf = true)
      : name_(path.string()), crlf_(crlf), fileKey_(keyOf(path.filename().string())) {
    file_ = std::fopen(name_.c_str(), "wb");
    if (file_ == nullptr) fail("cannot create " + name_);
    buffer_.reserve(bufferSize + 4096);
  }
  ~OutFile() {
    flush();
    if (std::fclose(file_) != 0) fail("cannot write " + name_);
  }
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  OutFile& text(std::string_view s) {
    buffer_.append(s);
    return *this;
  }
  OutFile& blanks(std::size_t n) {
    buffer_.append(n, ' ');
    return *this;
  }
  // Room for a field of `width` columns at the end of the line.
  char* field(std::size_t width) {
    buffer_.append(width, ' ');
    return buffer_.data() + (buffer_.size() - width);
  }
  // A value with `decimals` decimals right-justified in `width` columns; a
  // value that would not fit is held at the largest one that does.
  OutFile& fixed(double v, int width, int decimals) {
    double scale = 1.0;
    for (int i = 0; i < decimals; ++i)
      scale *= 10.0;
    // The largest magnitude that fits: all digit positions 9.
    const int sign = v < 0.0 ? 1 : 0;
    const int digits = width - sign - (decimals > 0 ? 1 : 0);
    double limit = 1.0;
    for (int i = 0; i < digits; ++i)
      limit *= 10.0;
    limit -= 1.0;
    double scaled = std::round(v * scale);
    if (scaled > limit) scaled = limit;
    if (scaled < -limit) scaled = -limit;
    return fixedScaled(static_cast<long long>(scaled), width, decimals);
  }
  // Real fields drawn in the real-looking form from `random` (null: the
  // values rounded, as fixed() and exponent() write them).
  void drawRealFields(const Random* random) { random_ = random; }

  // A real field of `width` columns with `decimals` decimals: `v` as fixed()
  // writes it, or a drawn value in the real-looking form. A drawn value lies
  // in [least, most], for a field that a program converts into a narrower one.
  OutFile& real(double v, int width, int decimals, double most = HUGE_VAL,
                double least = -HUGE_VAL) {
    if (random_ == nullptr) return fixed(v, width, decimals);
    const std::int64_t field = ++fields_;
    auto draw = [&](int i) { return random_->unit(Stream::realLooking, fileKey_, field, i); };
    if (draw(0) < blankShare) return blanks(static_cast<std::size_t>(width));
    const bool negative = draw(1) < negativeShare;
    // Significant digits: all that fit or, for the other fields, 1 to all.
    const int room = width - (decimals > 0 ? 1 : 0) - (negative ? 1 : 0);
    int digits = draw(2) < fullShare ? room : 1 + static_cast<int>(draw(3) * room);
    double scale = 1.0;
    for (int i = 0; i < decimals; ++i)
      scale *= 10.0;
    const double bound = std::floor((negative ? -least : most) * scale);
    long long low = 1;
    for (int i = 1; i < digits; ++i)
      low *= 10;
    while (digits > 1 && static_cast<double>(low) > bound) {
      --digits;
      low /= 10;
    }
    // Not so close to the next power of ten that the 32-bit real read from
    // the field rounds up to it and needs a digit more when written again.
    long long high = 10 * low - 1 - ((10 * low) >> 22);
    if (static_cast<double>(high) > bound) high = static_cast<long long>(bound);
    const long long n = low + static_cast<long long>(draw(4) * static_cast<double>(high - low + 1));
    return fixedScaled(negative ? -n : n, width, decimals);
  }
  // An E10.3 field: `v` as exponent() writes it, or a drawn value in the
  // real-looking form: exponents -5 to +6, a few zeros.
  OutFile& realExponent(double v) {
    if (random_ == nullptr) return exponent(v);
    const std::int64_t field = ++fields_;
    auto draw = [&](int i) { return random_->unit(Stream::realLooking, fileKey_, field, i); };
    const double kind = draw(0);
    if (kind < blankShare) return blanks(10);
    if (kind < 2 * blankShare) return text(" 0.000E+00");
    const long long mantissa = 100 + static_cast<long long>(draw(2) * 900.0);
    return exponentField(draw(1) < negativeShare, mantissa, -5 + static_cast<int>(draw(3) * 12.0));
  }

  // Ew.3 form " 0.ddd E+ee" in 10 columns: " 0.123E+02".
  OutFile& exponent(double v) {
    if (v == 0.0) return text(" 0.000E+00");
    const bool negative = v < 0.0;
    double m = negative ? -v : v;
    int e = 0;
    while (m >= 1.0) {
      m /= 10.0;
      ++e;
    }
    while (m < 0.1) {
      m *= 10.0;
      --e;
    }
    long long mantissa = static_cast<long long>(std::round(m * 1000.0));
    if (mantissa == 1000) {
      mantissa = 100;
      ++e;
    }
    return exponentField(negative, mantissa, e);
  }
  void endLine() {
    buffer_.append(crlf_ ? "\r\n" : "\n");
    if (buffer_.size() >= bufferSize) flush();
  }

private:
  static constexpr std::size_t bufferSize = 1 << 20;
  // Shares of the real-looking fields: blank, negative, filled to the width.
  static constexpr double blankShare = 0.02;
  static constexpr double negativeShare = 0.2;
  static constexpr double fullShare = 0.5;

  static std::int64_t keyOf(const std::string& fileName) {
    std::uint64_t key = 0;
    for (char c : fileName)
      key = mix(key ^ static_cast<unsigned char>(c));
    return static_cast<std::int64_t>(key);
  }

  // "-0.ddd E-ee" with the sign column blank for a positive value.
  OutFile& exponentField(bool negative, long long mantissa, int e) {
    const int magnitude = e < 0 ? -e : e;
    const char field[10] = {negative ? '-' : ' ',
                            '0',
                            '.',
                            static_cast<char>('0' + mantissa / 100),
                            static_cast<char>('0' + mantissa / 10 % 10),
                            static_cast<char>('0' + mantissa % 10),
                            'E',
                            e < 0 ? '-' : '+',
                            static_cast<char>('0' + magnitude / 10 % 10),
                            static_cast<char>('0' + magnitude % 10)};
    return text(std::string_view(field, sizeof field));
  }

  OutFile& fixedScaled(long long scaled, int width, int decimals) {
    char digits[32];
    int n = 0;
    const bool negative = scaled < 0;
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(scaled)
                                    : static_cast<unsigned long long>(scaled);
    // Digits from the right, with the decimal point and a leading 0.
    for (int i = 0; i < decimals; ++i) {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    }
    if (decimals > 0) digits[n++] = '.';
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (negative) digits[n++] = '-';
    if (n > width) fail("internal: a value does not fit its field in " + name_);
    buffer_.append(static_cast<std::size_t>(width - n), ' ');
    while (n > 0)
      buffer_.push_back(digits[--n]);
    return *this;
  }

  void flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
      fail("cannot write " + name_);
    buffer_.clear();
  }

  std::string name_;
  bool crlf_;
  std::int64_t fileKey_; // the file's name, hashed: keys its drawn fields
  const Random* random_ = nullptr;
  std::int64_t fields_ = 0; // drawn fields so far
  std::FILE* file_ = nullptr;
  std::string buffer_;
};

// ---------------------------------------------------------------- records

// One record written through a layout: each value takes the layout's next
// data item, and the literals and skips on the way come out as the library's
// formatted write carries them out (format control is the library's own).
// Integer fields go through the library's editing; a real field is edited
// here in double precision, since a 32-bit real cannot carry the nine
// significant digits of a full field, and drawn in the real-looking form when
// the file asks for it. A value that does not match its data item, a layout
// without one, or a record never ended is an internal error.
//
//   Record(f, hydraulicsDayEnd).integer(day).end();
class Record {
public:
  Record(OutFile& file, const recio::RecordFormat& layout)
      : sink_{file}, layout_(layout), control_(recio::programOf(layout), sink_) {}
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record() {
    if (!ended_) fail("internal: a record of " + layout_.text() + " is not ended");
  }

  // Iw.
  Record& integer(std::int32_t value) {
    const recio::DataEdit edit = next(recio::OpKind::integer);
    char* out = sink_.file.field(edit.width());
    recio::writeIntegerField(out, static_cast<int>(edit.width()), value);
    if (*out == '*') fail("internal: " + std::to_string(value) + " does not fit " + layout_.text());
    return done(edit);
  }
  // Fw.d or E10.3: `value` as OutFile::real and OutFile::realExponent write
  // it, drawn in the real-looking form within [least, most].
  Record& real(double value, double most = HUGE_VAL, double least = -HUGE_VAL) {
    const recio::DataEdit edit = next(recio::OpKind::fixed);
    if (edit.kind() == recio::OpKind::exponent) {
      if (edit.width() != 10 || edit.decimals() != 3) fail("internal: an E field other than E10.3");
      sink_.file.realExponent(value);
    } else {
      sink_.file.real(value, static_cast<int>(edit.width()), static_cast<int>(edit.decimals()),
                      most, least);
    }
    return done(edit);
  }
  // Fw.d: `value` as it is, never drawn.
  Record& exact(double value) {
    const recio::DataEdit edit = next(recio::OpKind::fixed);
    if (edit.kind() != recio::OpKind::fixed) fail("internal: an exact value in " + layout_.text());
    sink_.file.fixed(value, static_cast<int>(edit.width()), static_cast<int>(edit.decimals()));
    return done(edit);
  }
  // Aw: the text right-justified in w columns, or its first w characters; A:
  // the text as it is.
  Record& text(std::string_view value) {
    const recio::DataEdit edit = next(recio::OpKind::text);
    const std::size_t w = edit.width() != 0 ? edit.width() : value.size();
    if (w > value.size()) sink_.file.blanks(w - value.size());
    sink_.file.text(value.substr(0, w));
    return done(edit);
  }
  // Carries out what follows the last value, then ends the line unless the
  // layout ends with $.
  void end() {
    control_.finish();
    if (!sink_.lineLeftOpen) sink_.file.endLine();
    ended_ = true;
  }

private:
  // Where format control carries out what stands between the values.
  struct Sink {
    OutFile& file;
    bool lineLeftOpen = false;
    void literal(std::string_view text) { file.text(text); }
    void skip(std::uint32_t n) { file.blanks(n); }
    void recordEnd() {
      file.endLine();
      lineLeftOpen = false;
    }
    void noLineEnd() { lineLeftOpen = true; }
    void reversion() { recordEnd(); }
  };

  // The data item for the next value: of `kind`, or of either real kind.
  recio::DataEdit next(recio::OpKind kind) {
    const recio::DataEdit edit = control_.next(1);
    if (!edit) fail("internal: no data item in " + layout_.text());
    const bool real = edit.kind() == recio::OpKind::fixed || edit.kind() == recio::OpKind::exponent;
    if (kind == recio::OpKind::fixed ? !real : edit.kind() != kind)
      fail("internal: a value does not match its field in " + layout_.text());
    return edit;
  }
  // The literal that format control puts after the value.
  Record& done(const recio::DataEdit& edit) {
    sink_.file.text(edit.trailer);
    return *this;
  }

  Sink sink_;
  const recio::RecordFormat& layout_;
  recio::FormatControl<Sink> control_;
  bool ended_ = false;
};

// The layouts of the files, as the model writes them.
const recio::RecordFormat controlLineOne(vesk::run_control::lineOne);
const recio::RecordFormat controlLineThree(vesk::run_control::lineThree);
const recio::RecordFormat runInputCounts(vesk::run_input::countsLine);
const recio::RecordFormat hydraulicsDayHeader(vesk::hydraulics::dayHeaderLine);
const recio::RecordFormat hydraulicsReach(vesk::hydraulics::reach);
const recio::RecordFormat hydraulicsStage(vesk::hydraulics::stageLine);
const recio::RecordFormat hydraulicsDayEnd(vesk::hydraulics::dayEndLine);
const recio::RecordFormat blockHeader(vesk::blocks::headerLine);
const recio::RecordFormat blockVariable(vesk::blocks::variableLine);
const recio::RecordFormat blockStepEnd(vesk::blocks::stepEndLine);
const recio::RecordFormat ecologyRecord(vesk::ecology::record);
const recio::RecordFormat prnHeader(vesk::meteorology::headerLine);
const recio::RecordFormat prnFirstFileLine(vesk::meteorology::firstFileLine);
const recio::RecordFormat prnOtherFileLine(vesk::meteorology::otherFileLine);

// ---------------------------------------------------------------- the files

struct Run {
  Options options;
  std::filesystem::path dir;
  River river;
  Random drawn; // the real-looking fields
  int qualityReaches;
  int dayCount;
  std::string runInputName;

  explicit Run(const Options& o)
      : options(o), dir(o.dir), river(o.seed), drawn(o.seed),
        qualityReaches(o.reaches < 99 ? o.reaches : 99) {
    const int month = monthOf(o.firstDay);
    dayCount = 0;
    for (int m = 0; m < o.months; ++m)
      dayCount += monthLength[month + m];
    runInputName = "run" + o.runCode + ".inp";
  }

  // The source of the real fields of a value file: null for the default form.
  const Random* realFields() const { return options.realLooking ? &drawn : nullptr; }

  std::string modelFile(std::string_view unit) const {
    return "RUN" + options.runCode + "." + std::string(unit);
  }
};

void writeRunControl(const Run& run) {
  const Options& o = run.options;
  {
    OutFile f(run.dir / "Filename.dat");
    Record(f, controlLineOne).text(o.prefix).text(o.runCode).end();
    f.text("Sample run, seed " + std::to_string(o.seed) + ", " + std::to_string(o.reaches) +
           " reaches")
        .endLine();
    // The model year and the run input file.
    Record(f, controlLineThree).integer(1997).text(run.runInputName).end();
  }
  OutFile f(run.dir / run.runInputName);
  f.text("Run " + o.runCode + " input: " + std::to_string(o.months) + " months from day " +
         std::to_string(o.firstDay) + ", " + std::to_string(o.reaches) + " reaches")
      .endLine();
  // Line 2: year, steps a day, hours a step, the months, the first day, the
  // reaches and the reaches of the quality model, the flow and quality
  // switches.
  Record(f, runInputCounts)
      .integer(1997)
      .integer(stepsPerDay)
      .integer(2)
      .integer(o.months)
      .integer(o.firstDay)
      .integer(o.reaches)
      .integer(run.qualityReaches)
      .integer(1)
      .integer(1)
      .end();
  f.text("Lines after the second are not read by the post-processing tools.").endLine();
}

// RUNcc.16: per day a header, then per reach a reach record and a record of
// water surface elevations, then a closing record.
void writeHydraulics(const Run& run) {
  OutFile f(run.dir / run.modelFile(vesk::hydraulics::digits));
  f.drawRealFields(run.realFields());
  const int firstDay = run.options.firstDay;
  for (int i = 0; i < run.dayCount; ++i) {
    const int day = firstDay + i;
    Record(f, hydraulicsDayHeader).integer(i + 1).integer(day).end();
    for (int r = 1; r <= run.options.reaches; ++r) {
      const Hydraulics h = run.river.hydraulics(day, r);
      // flowcsv writes flow in m3/s and depth in metres in F8.3 columns.
      Record reach(f, hydraulicsReach);
      reach.integer(r).real(h.flow, 353000.0, -35000.0).real(h.depth, 32800.0, -3280.0);
      reach.real(h.width);
      for (double v : h.velocity)
        reach.real(v);
      reach.end();
      Record stage(f, hydraulicsStage);
      for (double z : h.stage)
        stage.real(z);
      stage.end();
    }
    Record(f, hydraulicsDayEnd).integer(day).end();
  }
}

// The four model block files and the ecology file, over the season.
void writeSeason(const Run& run) {
  OutFile f25(run.dir / run.modelFile(vesk::blocks::oxygenDigits));
  OutFile f50(run.dir / run.modelFile(vesk::blocks::waterDigits));
  OutFile f54(run.dir / run.modelFile(vesk::blocks::planktonDigits));
  OutFile f55(run.dir / run.modelFile(vesk::blocks::productionDigits));
  OutFile eco(run.dir / vesk::ecology::fileName);
  for (OutFile* f : {&f25, &f50, &f54, &f55, &eco})
    f->drawRealFields(run.realFields());
  const int reaches = run.options.reaches;
  std::vector<ReachState> states(static_cast<std::size_t>(reaches) + 1);

  // Step block header: variable count, day, step.
  auto header = [](OutFile& f, int variables, int day, int step) {
    Record(f, blockHeader).integer(variables).integer(day).integer(step).end();
  };
  // Variable record: a name, then one value per reach.
  auto variable = [&](OutFile& f, std::string_view name, auto value) {
    Record record(f, blockVariable);
    record.text(recio::Text<6>(name).view());
    for (int r = 1; r <= run.qualityReaches; ++r)
      record.real(value(states[r]));
    record.end();
  };
  auto closing = [](OutFile& f) { Record(f, blockStepEnd).end(); };

  for (int day = seasonFirstDay; day < seasonFirstDay + seasonDays; ++day) {
    for (int step = 1; step <= stepsPerDay; ++step) {
      for (int r = 1; r <= reaches; ++r)
        states[r] = run.river.state(day, step, r);

      header(f25, 2, day, step);
      variable(f25, "DO", [](const ReachState& s) { return s.oxygen; });
      variable(f25, "TEMP", [](const ReachState& s) { return s.temperature; });
      closing(f25);

      header(f50, 6, day, step);
      variable(f50, "BOD", [](const ReachState& s) { return s.bod; });
      variable(f50, "NOD", [](const ReachState& s) { return s.nod; });
      variable(f50, "NIT", [](const ReachState& s) { return s.nitrate; });
      variable(f50, "SS", [](const ReachState& s) { return s.solids; });
      variable(f50, "TP", [](const ReachState& s) { return s.phosphorus; });
      variable(f50, "UIA", [](const ReachState& s) { return s.ammonia; });
      closing(f50);

      header(f54, 6, day, step);
      variable(f54, "CLAD", [](const ReachState& s) { return s.clad; });
      variable(f54, "POT", [](const ReachState& s) { return s.pot; });
      variable(f54, "MIL", [](const ReachState& s) { return s.epi; });
      variable(f54, "DO2UP", [](const ReachState& s) { return s.plantUptake; });
      variable(f54, "DO2P", [](const ReachState& s) { return s.plantOxygen; });
      variable(f54, "PINP", [](const ReachState& s) { return s.phosphorusUptake; });
      closing(f54);

      header(f55, 4, day, step);
      variable(f55, "O2UP", [](const ReachState& s) { return s.totalUptake; });
      variable(f55, "O2P", [](const ReachState& s) { return s.totalProduction; });
      variable(f55, "TRES", [](const ReachState& s) { return s.respiration; });
      variable(f55, "TPROD", [](const ReachState& s) { return s.carbonProduction; });
      closing(f55);

      // Ecology record: reach, day, step, then 32 values.
      for (int r = 1; r <= reaches; ++r) {
        const ReachState& s = states[r];
        Record record(eco, ecologyRecord);
        record.integer(r).integer(day).exact(step);
        record.real(s.clad).real(s.pot).real(s.epi);
        const double values[24] = {
            s.oxygenBefore,   s.par,           s.phosphorusUptake, s.phosphorusFactor,
            s.tempFactor[0],  s.tempFactor[1], s.tempFactor[2],    s.respFactor[0],
            s.respFactor[1],  s.respFactor[2], s.lightFactor[0],   s.lightFactor[1],
            s.lightFactor[2], s.production[0], s.production[1],    s.production[2],
            s.loss[0],        s.loss[1],       s.loss[2],          s.lightAtBed,
            s.depthM,         s.extinction,    s.background,       s.temperature};
        for (double v : values)
          record.real(v);
        record.real(s.pSupply).real(s.phosphorus).real(s.nSupply);
        record.real(s.totalN).real(s.phosphorusFactor * s.lightFactor[0]);
        record.end();
      }
    }
  }
}

// The .prn files: file 1 with day, hour, minute and the station's weather,
// the others with the bank shade of 24 reaches each; one header line of
// column names above the columns.
void writeMeteorology(const Run& run) {
  const int files = run.options.prnFiles;
  {
    OutFile answers(run.dir / "met_answers.txt", false);
    answers.text(std::to_string(files)).endLine();
    for (int k = 1; k <= files; ++k)
      answers.text("met" + std::to_string(k) + ".prn").endLine();
  }
  // Shade columns of file 1 after its three integers and nine weather columns.
  constexpr int firstFileShades = vesk::meteorology::firstFileValues - 9;
  constexpr int otherFileShades = vesk::meteorology::otherFileValues;
  for (int k = 1; k <= files; ++k) {
    OutFile f(run.dir / ("met" + std::to_string(k) + ".prn"));
    f.drawRealFields(run.realFields());
    const int firstReach = k == 1 ? 1 : firstFileShades + 1 + otherFileShades * (k - 2);
    const int shades = k == 1 ? firstFileShades : otherFileShades;
    Record header(f, prnHeader);
    if (k == 1) {
      header.text("JDY  HR MN");
      for (std::string_view name : {"SOLAR", "AIRTEMP", "DEWPOINT", "WINDSPD", "WINDDIR", "CLOUD",
                                    "PRESSURE", "RELHUM", "RAIN"})
        header.text(name);
    }
    for (int i = 0; i < shades; ++i)
      header.text("SHADE" + std::to_string(firstReach + i));
    header.end();
    for (int line = 0; line < metDataLines; ++line) {
      const int day = seasonFirstDay + line / stepsPerDay;
      const int hourStep = line % stepsPerDay;
      const double hour = 2.0 * hourStep;
      Record record(f, k == 1 ? prnFirstFileLine : prnOtherFileLine);
      if (k == 1) {
        const River::Weather w = run.river.weather(day, hourStep);
        record.integer(day).integer(2 * hourStep).integer(0);
        for (double v : {w.solar, w.air, w.dewPoint, w.windSpeed, w.windDirection, w.cloudCover,
                         w.pressure, w.humidity, w.rain})
          record.real(v);
      }
      for (int i = 0; i < shades; ++i)
        record.real(run.river.shade(firstReach + i, day, hour));
      record.end();
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  const Options options = parseOptions(argc, argv);
  std::error_code ec;
  std::filesystem::create_directories(options.dir, ec);
  if (ec) fail("cannot create the folder " + options.dir + ": " + ec.message());
  const Run run(options);
  writeRunControl(run);
  writeHydraulics(run);
  writeSeason(run);
  writeMeteorology(run);
  std::printf("rungen: run %s %s in %s: %d reaches, days %d-%d (%d months), seed %llu%s\n",
              options.prefix.c_str(), options.runCode.c_str(), options.dir.c_str(), options.reaches,
              options.firstDay, options.firstDay + run.dayCount - 1, options.months,
              static_cast<unsigned long long>(options.seed),
              options.realLooking ? ", real-looking fields" : "");
  return 0;
}
