// runstats' main flow: the run's name, the outputs checked against every
// input, the ratings, standards and observations read, the tables they ask
// for read, the pairs and figures made, the outputs written, the summary.
#include "runstats/runstats.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "recio/command_line.h"
#include "recio/error_report.h"
#include "recio/io_item.h"
#include "recio/stop_run.h"
#include "recio/text_file.h"
#include "recio/text_unit.h"
#include "runstats/comparison.h"
#include "runstats/csv_text.h"
#include "runstats/observed.h"
#include "runstats/output_tables.h"
#include "runstats/pairing.h"
#include "runstats/ratings.h"
#include "runstats/run_tables.h"
#include "runstats/standards.h"
#include "runview/run_name.h"

namespace runstats {
namespace {

using namespace recio;
using runview::folderName;
using runview::withoutBlanks;

// The units the reports name the outputs by.
constexpr int skillUnit = 20, unpairedUnit = 21, standardsUnit = 22, compareUnit = 23;
// What a spreadsheet may write before a CSV file's first line; passed over.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

void say(const std::string& line) {
  TextUnit::console().writeFree(WriteItem::text(line));
}

// The lines of a small file (ratings, standards), or the refusal.
std::vector<std::string> linesOf(const ProgramInfo& info, std::string_view option,
                                 const std::string& name) {
  // refuseArguments must not return: here and in run() the code after a refusal goes on as if the
  // condition had been ruled out.
  LineFile file(name);
  if (file.state() != LineFile::State::open)
    refuseArguments(info, std::string(option) + " " + quoted(name) +
                              " cannot be read: " + file.failure());
  // The result owns its text: the string_view handed out by next() is shortened in place and then
  // copied, so the lines outlive the LineFile, which goes at the end of this function.
  std::vector<std::string> lines;
  std::string_view line;
  while (file.next(line)) {
    // A file with CR LF line ends leaves the CR as the last character; left there, it would become
    // part of the last field of the line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // `lines` is empty just for the first line, so the three bytes of the mark are cut there and
    // nowhere else. Left in place they would stick to the first name of the file.
    if (lines.empty() && line.starts_with(byteOrderMark)) line.remove_prefix(byteOrderMark.size());
    lines.emplace_back(line);
  }
  // next() gives false at the end of the file and also when reading fails, so the failure is asked
  // after the loop; without this a file cut short would pass for a whole one.
  if (!file.failure().empty())
    refuseArguments(info, std::string(option) + " " + quoted(name) +
                              " cannot be read: " + file.failure());
  return lines;
}

// The views point into `lines`, which must outlive them and stay unchanged; both callers in run()
// keep the strings in a local of the same block.
std::vector<std::string_view> views(const std::vector<std::string>& lines) {
  return std::vector<std::string_view>(lines.begin(), lines.end());
}

std::string stateLine(const RunTables& run, std::size_t i) {
  const runview::Table& t = run.table(i);
  // Asked before the state, so that a table nobody needed is told as such whatever its state
  // holds.
  if (!run.wasRead(i)) return t.file + ": not needed";
  switch (t.state) {
  case runview::TableState::read:
    return t.file + ": " + std::to_string(t.rows()) + " rows";
  case runview::TableState::missing:
    return t.file + ": not found";
  case runview::TableState::faulty:
    return t.file + ": not used, not what its name says from line " + std::to_string(t.faultLine);
  case runview::TableState::unreadable:
    return t.file + ": could not be read";
  }
  return t.file;
}

// The tables read, told on the console; those that are not what their
// names say reported (error 200), their rows not used.
void tellTables(const RunTables& run) {
  // The index is the one shared by tableSpecs(), RunTables and Column::table. A missing table is
  // told on the console alone; a faulty or unreadable one is also reported, the faulty one with
  // the line where it went wrong.
  for (std::size_t i = 0; i < runview::tableSpecs().size(); ++i) {
    say(stateLine(run, i));
    const runview::Table& t = run.table(i);
    if (!run.wasRead(i)) continue;
    if (t.state == runview::TableState::faulty)
      reportRefusal(t.file + ": " + t.fault,
                    SourcePlace::inFile(t.file.c_str(), static_cast<unsigned>(t.faultLine)));
    if (t.state == runview::TableState::unreadable)
      reportRefusal(t.file + ": " + t.fault, SourcePlace{});
  }
}

// The tables the observations and standards name.
std::vector<bool> tablesNamed(const RunTables& run, const std::vector<Observation>& observations,
                              const std::vector<Standard>& standards) {
  // One flag per table, in the form RunTables::read() takes. If two names lead to columns of table
  // 2 and a third to no column at all, just flag 2 is set; an unknown name raises no error here.
  std::vector<bool> wanted(runview::tableSpecs().size(), false);
  std::map<std::string, bool, std::less<>> seen;
  const auto want = [&](const std::string& name) {
    // emplace() tells in `second` whether the name is new, so a variable observed a thousand times
    // is looked up once. Spellings that differ in case are separate names here, and each has its
    // own lookup.
    if (!seen.emplace(name, true).second) return;
    if (const auto column = run.find(name)) wanted[column->table] = true;
  };
  for (const Observation& o : observations)
    want(o.variable);
  for (const Standard& s : standards)
    want(s.variable);
  return wanted;
}

// The singular is for exactly 1: 0 and 0.5 both read "hours".
std::string hoursText(double hours) {
  return numberText(hours) + (hours == 1 ? " hour" : " hours");
}

std::string standardText(const Standard& s) {
  return s.variable + " " + std::string(comparisonText(s.violation)) + " " + numberText(s.limit);
}

// What the steps of run() hand to each other. `info` and `options` are references, so the caller's
// objects must outlive it. run() fills it by position, so a member added or moved here must be
// added or moved there too. Once pairAndCount has run, `standards` must not change: the rows made
// there hold the addresses of its elements.
struct Work {
  const ProgramInfo& info;
  const Options& options;
  RunTables run;
  std::optional<RunTables> baseline;
  Ratings ratings;
  std::vector<Standard> standards;
  std::string observedFile;
  // True only when the observed file was read to its end. An empty file, a refused header or a
  // failure midway leaves it false, and run() then makes no pairs and no skill or unpaired file,
  // though the standards and the comparison still go ahead.
  bool observedRead = false;
  ObservedReader observed;
  std::string skillFile, unpairedFile, standardsFile, compareFile;
};

// The observations: the header, then every line; a line that is not read is
// reported and passed over.
void readObserved(Work& w) {
  // Tables may already be in reading on other threads when this is called, so RunTables::find() is
  // not used until run() has called finish().
  LineFile file(w.observedFile);
  if (file.state() != LineFile::State::open) {
    w.run.finish(); // no table is left half read as the run ends
    if (w.baseline) w.baseline->finish();
    refuseArguments(w.info,
                    "--observed " + quoted(w.observedFile) + " cannot be read: " + file.failure());
  }
  std::string_view line;
  const auto trimmed = [](std::string_view& l) {
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  };
  const SourcePlace header = SourcePlace::inFile(w.observedFile.c_str(), 1);
  // Not even a header line came. The report is made and the run goes on without observations.
  if (!file.next(line)) {
    reportRefusal(w.observedFile + ": the file is empty", header);
    return;
  }
  trimmed(line);
  if (line.starts_with(byteOrderMark)) line.remove_prefix(byteOrderMark.size());
  // The header has to be taken in before any line is passed to line(); without it the rest of the
  // file is left unread.
  if (!w.observed.header(line)) {
    reportRefusal(w.observedFile + ": " + w.observed.fault() + "; no observation is read", header);
    return;
  }
  // Each table is begun as soon as an observation names it.
  std::vector<std::string> seen;
  while (file.next(line)) {
    trimmed(line);
    // Whether line() took the line as an observation shows in the count: if it has not grown,
    // there is no new variable to look at, and back() would name an older observation or nothing
    // at all.
    const std::size_t before = w.observed.observations().size();
    w.observed.line(line, file.lineNumber());
    if (w.observed.observations().size() == before) continue;
    // The reference points into the reader's list, so it is used before the next call of line(),
    // which may move the elements.
    const std::string& variable = w.observed.observations().back().variable;
    if (std::find(seen.begin(), seen.end(), variable) != seen.end()) continue;
    seen.push_back(variable);
    // findNamedColumn() and not find(), since temp.met may still be in reading and its column
    // names are not settled. A name that only temp.met holds finds nothing here; tablesNamed()
    // looks it up again after finish().
    if (const auto column = w.run.findNamedColumn(variable)) w.run.start(column->table);
  }
  // The observations read before the failure are not used: observedRead stays false, so no
  // statistics are made from part of a file.
  if (!file.failure().empty()) {
    reportRefusal(
        w.observedFile + ": the system refused to read on: " + file.failure(),
        SourcePlace::inFile(w.observedFile.c_str(), static_cast<unsigned>(file.lineNumber())));
    return;
  }
  w.observedRead = true;
}

// The outputs are written over no input, and onto no folder.
void checkOutputs(const Work& w, const std::vector<std::string>& outputs) {
  // This run lies in the current folder, so the control file's bare name is its path; the
  // baseline's needs its folder in front.
  std::vector<std::string> inputs{std::string(runControlFile)};
  for (const std::string& f : w.run.fileNames())
    inputs.push_back(f);
  // The baseline's files are inputs as well, and the output folder may be the baseline's own.
  if (w.baseline) {
    inputs.push_back(w.baseline->name().path(runControlFile));
    for (const std::string& f : w.baseline->fileNames())
      inputs.push_back(f);
  }
  for (const auto& file : {w.options.observed, w.options.standards, w.options.ratings})
    if (file) inputs.push_back(*file);
  for (const std::string& output : outputs) {
    // Asked first, as a folder can never be replaced by a file and needs no search among the
    // inputs.
    if (pathKind(output) == PathKind::directory)
      refuseArguments(w.info, "the output " + quoted(output) + " would be written over a folder");
    // The same file by whatever name or link, or by name where nothing
    // stands yet.
    int same = outputInputIndex(output, inputs);
    // Runs only while no match is known (`same` below 0), and its own condition stops it at the
    // first match. It compares the names alone, which also works for an input or output that does
    // not exist yet.
    for (std::size_t i = 0; i < inputs.size() && same < 0; ++i)
      if (folderName(output) == folderName(inputs[i])) same = static_cast<int>(i);
    if (same >= 0)
      refuseArguments(w.info, "the output " + quoted(output) + " would be written over " +
                                  inputs[static_cast<std::size_t>(same)] + ", an input");
  }
}

// commit() comes after the whole text is written. Until then the file counts as unfinished, and is
// opened so that an unfinished one is removed rather than left behind half written.
void writeFile(const std::string& name, int unit, const std::string& text) {
  OutputFile file(name, unit, OutputFile::Unfinished::removed);
  file.write(text);
  file.commit();
}

// The skill rows: per variable and reach, then the variable over all
// reaches; the empty measures counted by reason.
std::vector<SkillRow> skillRows(const Work& w, const Pairing& pairing,
                                std::array<std::size_t, undefinedReasons>& empty) {
  // Sets of one variable must stand side by side in pairing.sets. With X on reach 1 (10 pairs), X
  // on reach 2 (5 pairs) and Y on reach 1 (8 pairs), the rows are X 1, X 2, X over all with 15
  // pairs, Y 1, and Y over all with 8.
  std::vector<SkillRow> rows;
  std::vector<Pair> all;
  const auto add = [&](const std::string& variable, std::optional<int> reach,
                       std::span<const Pair> pairs) {
    // The rating starts empty because rate() needs the finished skill of this same row.
    SkillRow row{variable, reach, skillOf(pairs), std::nullopt};
    row.rating = rate(w.ratings, variable, row.skill);
    const Skill& k = row.skill;
    // Defined measures are counted too, under reason 0; observedWork leaves that entry out of its
    // sum.
    for (const Measure* m : {&k.pbias, &k.rsr, &k.nse, &k.kge, &k.r, &k.alpha, &k.beta, &k.r2})
      ++empty[static_cast<std::size_t>(m->why)];
    rows.push_back(std::move(row));
  };
  for (std::size_t i = 0; i < pairing.sets.size(); ++i) {
    const PairSet& set = pairing.sets[i];
    add(set.column.name, set.reach, set.pairs);
    all.insert(all.end(), set.pairs.begin(), set.pairs.end());
    // The end of the list is tested first, which keeps sets[i + 1] within bounds. The column is
    // compared by table and index, which identify it whatever its spelling.
    const bool last = i + 1 == pairing.sets.size() ||
                      pairing.sets[i + 1].column.table != set.column.table ||
                      pairing.sets[i + 1].column.index != set.column.index;
    if (last) {
      // The measures over all reaches come from the pooled pairs and are not a mean of the rows
      // per reach, so a reach with many observations weighs more.
      add(set.column.name, std::nullopt, all);
      all.clear();
    }
  }
  return rows;
}

void observedWork(const Work& w, const Pairing& pairing) {
  // Zeroed here because skillRows only adds to it.
  std::array<std::size_t, undefinedReasons> empty{};
  const std::vector<SkillRow> rows = skillRows(w, pairing, empty);
  writeFile(w.skillFile, skillUnit, skillTable(rows));
  writeFile(w.unpairedFile, unpairedUnit, unpairedTable(pairing.unpaired));

  // Lines passed over count as observations in this total, so paired and not paired are set
  // against what the file held rather than what could be used.
  const std::size_t lines = w.observed.observations().size() + w.observed.skipped().size();
  say("Observed " + w.observedFile + ": " + std::to_string(lines) + " observations, " +
      std::to_string(pairing.paired) + " paired" +
      (w.options.pairBy == PairBy::daily
           ? std::string(" with the model's daily mean")
           : " with the nearest step within " + hoursText(w.options.toleranceHours)) +
      ", " + std::to_string(pairing.unpaired.size()) + " not paired");
  std::string reasons;
  for (std::size_t r = 0; r < unpairedReasons; ++r) {
    // Reasons that did not occur are left out, and the comma goes before each one but the first.
    // An empty `reasons` afterwards means there is nothing to warn of.
    if (pairing.count[r] == 0) continue;
    const auto why = static_cast<Unpaired>(r);
    reasons += (reasons.empty() ? "" : ", ") + std::string(reasonText(why)) + " " +
               std::to_string(pairing.count[r]);
  }
  // One report for them all, then one per line passed over (the first few
  // printed, the rest counted: every one is listed).
  if (!reasons.empty()) {
    const std::size_t count = pairing.unpaired.size();
    reportWarning(w.observedFile + ": " + std::to_string(count) +
                      (count == 1 ? " observation" : " observations") + " not paired (" + reasons +
                      "), listed in " + w.unpairedFile,
                  SourcePlace{});
    say("  not paired: " + reasons + " (" + w.unpairedFile + ")");
  }
  for (const SkippedLine& s : w.observed.skipped())
    reportWarning(w.observedFile + " line " + std::to_string(s.line) + ": " + s.why +
                      "; the line is passed over",
                  SourcePlace::inFile(w.observedFile.c_str(), static_cast<unsigned>(s.line)));
  say("Skill (" + w.skillFile + "), over all reaches:");
  for (const SkillRow& row : rows) {
    // Rows with a reach are in the file; the console shows just those without one, which are the
    // rows over all reaches.
    if (row.reach) continue;
    const Skill& k = row.skill;
    std::string line = "  " + row.variable + ": n " + std::to_string(k.n);
    const std::pair<const char*, const Measure*> shown[] = {
        {"NSE", &k.nse}, {"KGE", &k.kge}, {"PBIAS", &k.pbias}, {"R2", &k.r2}};
    for (const auto& [name, m] : shown)
      line += std::string(", ") + name + " " + (m->defined() ? roundedText(m->value) : "-");
    line += row.rating ? ": " + std::string(gradeName(*row.rating)) : ": no rating";
    say(line);
  }
  // Starts at 1, since entry 0 counts the defined measures. The sum covers both kinds of row: for
  // a variable with a single reach, one empty measure counts twice, once for the reach and once
  // over all.
  std::size_t undefined = 0;
  for (std::size_t r = 1; r < undefinedReasons; ++r)
    undefined += empty[r];
  if (undefined > 0) {
    std::string note = "Note: " + std::to_string(undefined) + " measures left empty (";
    // Indexed by the reason's number, so the texts must keep the order of the enum; the empty
    // first text fills the place of the defined case.
    constexpr const char* why[] = {"", "fewer than 2 pairs", "no variance", "observed sum 0"};
    bool first = true;
    for (std::size_t r = 1; r < undefinedReasons; ++r) {
      if (empty[r] == 0) continue;
      note += (first ? "" : ", ") + std::string(why[r]) + " " + std::to_string(empty[r]);
      first = false;
    }
    say(note + ")");
  }
}

// The standards of one variable: its series is made once for all of them.
struct StandardGroup {
  // Taken from the first standard of the group; the others name the same column, perhaps in other
  // letter case.
  Column column;
  std::vector<std::size_t> standards; // indexes of Work::standards
};

// The standards by variable; those whose table is not read are reported.
std::vector<StandardGroup> standardGroups(const Work& w) {
  std::vector<StandardGroup> groups;
  for (std::size_t i = 0; i < w.standards.size(); ++i) {
    const Standard& s = w.standards[i];
    // Holds a column for each standard, because run() has already refused any standard whose name
    // no table has.
    const Column column = *w.run.find(s.variable);
    if (!w.run.usable(column.table)) {
      reportWarning(
          *w.options.standards + " line " + std::to_string(s.line) + ": " + standardText(s) +
              " is not counted: " + w.run.table(column.table).file + " is not read",
          SourcePlace::inFile(w.options.standards->c_str(), static_cast<unsigned>(s.line)));
      // A standard left out here gets no rows, so standardsWork still prints it, with 0 of 0
      // reaches in violation.
      continue;
    }
    // Grouped by the column found and not by the text, so two spellings that differ in case share
    // one group and one reading of the values.
    const auto same = std::find_if(groups.begin(), groups.end(), [&](const StandardGroup& g) {
      return g.column.table == column.table && g.column.index == column.index;
    });
    if (same != groups.end())
      same->standards.push_back(i);
    else
      groups.push_back({column, {i}});
  }
  return groups;
}

// Each standard of `group` on each of its reaches, into byStandard.
void countGroup(const Work& w, const StandardGroup& group,
                std::vector<std::vector<StandardRow>>& byStandard) {
  // Runs on several threads at once. A standard belongs to one group only, so each element of
  // byStandard is written by a single thread and no lock is needed; `w` is only read.
  const auto& reaches = w.run.reaches(group.column.table);
  // Kept outside the loop so that its memory is used again from reach to reach.
  std::vector<double> values;
  for (std::size_t r = 0; r < reaches.size(); ++r) {
    const int reach = reaches[r];
    // A standard without a reach applies to every reach of its table; one with a reach applies to
    // that one alone.
    const auto counts = [&](std::size_t j) {
      return !w.standards[j].reach || *w.standards[j].reach == reach;
    };
    // If every standard of the group names another reach, the values of this one are not fetched.
    if (std::none_of(group.standards.begin(), group.standards.end(), counts)) continue;
    w.run.valuesOf(group.column, r, values);
    // Row i of `minutes` is the time of row i of `values`; violationsOf() needs the two in step.
    const std::vector<std::int32_t>& minutes = w.run.minutesOf(group.column.table, r);
    for (const std::size_t j : group.standards) {
      const Standard& t = w.standards[j];
      // The row keeps the address of the standard, not a copy, and standardsWork finds its rows by
      // that address.
      if (counts(j))
        byStandard[j].push_back({&t, reach, violationsOf(t.violation, t.limit, minutes, values)});
    }
  }
}

// The pairs of the observations and the standards' rows (in the order of
// the file, each on its reaches), made side by side: each variable of the
// standards and the pairing on a thread of its own.
void pairAndCount(const Work& w, std::optional<Pairing>& pairing, std::vector<StandardRow>& rows) {
  // Made before any thread starts, so its warnings come from this thread, in the order of the
  // standards.
  const std::vector<StandardGroup> groups = standardGroups(w);
  // Given its full size beforehand: the threads add to the inner lists, and the outer one must not
  // move meanwhile.
  std::vector<std::vector<StandardRow>> byStandard(w.standards.size());
  std::vector<std::thread> workers;
  // Without a wholly read observed file no worker is started for it and `pairing` stays empty.
  if (w.observedRead)
    workers.emplace_back([&] {
      // The tolerance is given in hours and compared in minutes: 1.5 hours becomes 90.
      pairing = pairObservations(w.run, w.observed.observations(), w.observed.skipped(),
                                 w.options.pairBy, w.options.toleranceHours * 60);
    });
  // `group` is captured by reference, which holds because it refers to an element of `groups`, and
  // `groups` stays unchanged until the threads are joined.
  for (const StandardGroup& group : groups)
    workers.emplace_back([&w, &group, &byStandard] { countGroup(w, group, byStandard); });
  // Nothing the workers fill may be read before this, and a thread destroyed without being joined
  // would end the program.
  for (std::thread& worker : workers)
    worker.join();
  // Whatever order the threads ended in, the rows come by standard as in the file, then by
  // ascending reach: standard 1 on reaches 1 and 2, then standard 2 on reach 1.
  for (const auto& some : byStandard)
    rows.insert(rows.end(), some.begin(), some.end());
}

void standardsWork(const Work& w, const std::vector<StandardRow>& rows) {
  writeFile(w.standardsFile, standardsUnit, standardsTable(rows));
  say("Standards (" + w.standardsFile + "):");
  for (const Standard& s : w.standards) {
    double hours = 0;
    std::size_t reaches = 0, inViolation = 0;
    const StandardRow* longest = nullptr;
    for (const StandardRow& row : rows) {
      // The address tells the standards apart, so two lines of the file with the same variable and
      // limit keep separate totals.
      if (row.standard != &s) continue;
      ++reaches;
      // Hours are added over the reaches, so 3 hours on one and 5 on another make 8, even if they
      // fell at the same time. The total can exceed the length of the run.
      hours += row.violations.hours();
      if (row.violations.violating > 0) ++inViolation;
      // The strict comparison keeps the first row on a tie, which is the lowest reach.
      if (!longest || row.violations.longest > longest->violations.longest) longest = &row;
    }
    std::string line = "  " + standardText(s) + ": " + std::to_string(inViolation) + " of " +
                       std::to_string(reaches) + (reaches == 1 ? " reach" : " reaches") +
                       " in violation, " + hoursText(hours) + " in all";
    // A row is chosen even when no reach is in violation; its longest spell is then 0 and has no
    // start or end worth printing.
    if (longest && longest->violations.longest > 0)
      line += ", the longest spell " + hoursText(longest->violations.longestHours()) + " (reach " +
              std::to_string(longest->reach) + ", " + dateText(longest->violations.longestStart) +
              " to " + dateText(longest->violations.longestEnd) + ")";
    say(line);
  }
}

// An outline for the note on differing runs. With one table of 3 reaches from minute 60 to 600 and
// another of 5 from 0 to 480, it tells 5 reaches and the dates of minutes 0 and 600.
std::string spanText(const RunTables& run) {
  std::int32_t first = 0, last = 0;
  bool any = false;
  std::size_t reaches = 0;
  for (const Column& c : run.columns()) {
    const runview::Table& t = run.table(c.table);
    // Tables without a reach field are left out, as are those with no rows to give a reach;
    // front() below needs at least one.
    if (t.reaches.empty() || t.spec->reachField < 0) continue;
    reaches = std::max(reaches, t.reaches.size());
    // The first reach stands for its whole table, which spares going through the others.
    const Series s = run.series(c, t.reaches.front());
    if (s.size() == 0) continue;
    // `any` is still false at the first series, whose times are taken as they are; a minimum with
    // the initial 0 would give a false start.
    first = any ? std::min(first, s.minutes.front()) : s.minutes.front();
    last = any ? std::max(last, s.minutes.back()) : s.minutes.back();
    any = true;
  }
  if (!any) return "no reach";
  return std::to_string(reaches) + " reaches, " + dateText(first) + " to " + dateText(last);
}

void compareWork(const Work& w) {
  const RunTables& base = *w.baseline;
  std::vector<CompareRow> rows;
  bool differ = false;
  std::size_t variables = 0;
  for (const Column& column : w.run.columns()) {
    const std::optional<Column> other = base.find(column.name);
    // find() also accepts a name that differs in case alone; here the names must be equal, and a
    // column matched only by case is counted as a difference.
    if (!other || !base.usable(other->table) || other->name != column.name) {
      differ = true;
      continue;
    }
    ++variables;
    const auto& reaches = w.run.reaches(column.table);
    const auto& baseReaches = base.reaches(other->table);
    if (reaches != baseReaches) differ = true;
    for (const int reach : reaches) {
      if (!base.hasReach(other->table, reach)) continue;
      const Series a = base.series(*other, reach), b = w.run.series(column, reach);
      // Unequal times do not stop the comparison; they only bring up the note at the end.
      if (a.minutes != b.minutes) differ = true;
      // The baseline goes first, here and in sharedTimes() below, and its figures come before the
      // run's in each row.
      Overlap o = overlapOf(a, b);
      // A reach held by both runs but with no time in common gives no rows.
      if (o.run.empty()) continue;
      const std::size_t n = o.run.size();
      const Statistics sa = statisticsOf(o.baseline), sb = statisticsOf(o.run);
      for (std::size_t i = 0; i < statisticNames.size(); ++i)
        rows.push_back({column.name, reach, n, std::string(statisticNames[i]), sa[i], sb[i]});
      // The hours of a standard are counted on the shared times alone. Otherwise a run of 20 days
      // set against a baseline of 10 could show more hours just for being longer.
      const std::vector<std::int32_t> times = sharedTimes(a, b);
      for (const Standard& s : w.standards) {
        const std::optional<Column> named = w.run.find(s.variable);
        // Standards are matched to the column by table and index, so the spelling in the standards
        // file may differ in case from the header's.
        if (!named || named->table != column.table || named->index != column.index) continue;
        if (s.reach && *s.reach != reach) continue;
        const Violations va = violationsOf(s.violation, s.limit, restrictedTo(a, times));
        const Violations vb = violationsOf(s.violation, s.limit, restrictedTo(b, times));
        rows.push_back(
            {column.name, reach, times.size(),
             "hours " + std::string(comparisonText(s.violation)) + " " + numberText(s.limit),
             va.hours(), vb.hours()});
      }
    }
  }
  // The loop above goes over this run's columns and cannot notice one that only the baseline has;
  // this one does.
  for (const Column& column : base.columns()) {
    const std::optional<Column> mine = w.run.find(column.name);
    if (!mine || !w.run.usable(mine->table)) differ = true;
  }
  writeFile(w.compareFile, compareUnit, compareTable(rows));
  say("Compared with " + withoutBlanks(base.name().prefix) + " " + base.name().runCode + " (" +
      w.compareFile + "): " + std::to_string(variables) + " variables, " +
      std::to_string(rows.size()) + " rows");
  if (differ)
    say("Note: the runs differ in shape (days, reaches or variables) and are compared where "
        "they overlap: this run " +
        spanText(w.run) + "; the baseline " + spanText(base));
}

} // namespace

// Names and outputs are checked before any table is read, so a wrong argument costs no reading and
// harms no file. Each way out goes through refuseArguments() or stopRun().
void run(const ProgramInfo& info, const Options& options) {
  // Standard output tells what is read and written; the reports go apart.
  reportOnStandardError();
  const RunNameRead own = readRunName("");
  if (!own.fault.empty()) {
    reportRefusal(own.fault + ": run runstats in the folder of a run (after flowcsv, qualcsv, "
                              "ecocsv and met).",
                  SourcePlace{});
    stopRun();
  }
  // Filled by position, in the order of Work's members. RunTables can be neither copied nor moved,
  // so it is built in place here, and the baseline is built by emplace() for the same reason.
  Work w{info, options, RunTables(own.name), std::nullopt, {}, {}, {}, false, {}, {}, {}, {}, {}};
  if (options.baseline) {
    const RunNameRead base = readRunName(*options.baseline);
    if (!base.fault.empty()) refuseArguments(info, "--baseline: " + base.fault);
    w.baseline.emplace(base.name);
  }
  const std::string stem = withoutBlanks(own.name.prefix) + "_" + own.name.runCode;
  // Used for its path() alone: prefix and run code stay empty, since the stem already carries
  // them. A prefix Ab and run code 01 give Ab_01_skill.csv.
  const RunName out{options.outputFolder, "", ""};
  std::vector<std::string> outputs;
  if (options.observed) {
    w.observedFile = *options.observed;
    w.skillFile = out.path(stem + "_skill.csv");
    w.unpairedFile = out.path(stem + "_unpaired.csv");
    outputs.insert(outputs.end(), {w.skillFile, w.unpairedFile});
  }
  // The assignment stores the name for the later writing and hands the same text to the list that
  // checkOutputs goes through.
  if (options.standards) outputs.push_back(w.standardsFile = out.path(stem + "_standards.csv"));
  if (options.baseline) outputs.push_back(w.compareFile = out.path(stem + "_compare.csv"));
  checkOutputs(w, outputs);

  // Ratings grade the skill rows, so without observations a ratings file is not read.
  if (options.observed) {
    const std::vector<std::string> lines =
        options.ratings ? linesOf(info, "--ratings", *options.ratings) : std::vector<std::string>{};
    const RatingsRead ratings =
        readRatings(options.ratings ? views(lines) : splitLines(builtInRatings()));
    if (!ratings.fault.empty())
      refuseArguments(info, "--ratings " + quoted(*options.ratings) + " line " +
                                std::to_string(ratings.faultLine) + ": " + ratings.fault);
    w.ratings = ratings.ratings;
  }
  if (options.standards) {
    const std::vector<std::string> lines = linesOf(info, "--standards", *options.standards);
    StandardsRead read = readStandards(views(lines));
    if (!read.fault.empty())
      refuseArguments(info, "--standards " + quoted(*options.standards) + " line " +
                                std::to_string(read.faultLine) + ": " + read.fault);
    w.standards = std::move(read.standards);
  }
  // temp.met first (its header names its columns), then each table as the
  // standards and the observations name it, read while the rest is read.
  for (std::size_t i = 0; i < runview::tableSpecs().size(); ++i)
    if (runview::tableSpecs()[i].wholeName || w.baseline) w.run.start(i);
  // start() begins a table once, so several standards on one table, or one already begun above, do
  // no harm.
  for (const Standard& s : w.standards)
    if (const auto column = w.run.findNamedColumn(s.variable)) w.run.start(column->table);
  if (w.baseline)
    for (std::size_t i = 0; i < runview::tableSpecs().size(); ++i)
      w.baseline->start(i);
  if (options.observed) readObserved(w);
  w.run.finish();

  // The tables asked for, with temp.met, whose header names its columns;
  // then any table a name of temp.met's changed the reading of.
  const std::vector<Observation> none;
  // `none` is a named local because the reference must have something to refer to for the rest of
  // the function.
  const std::vector<Observation>& observations = w.observedRead ? w.observed.observations() : none;
  w.run.read(tablesNamed(w.run, observations, w.standards));
  // The baseline too must be finished before its tables are looked at; until here its threads
  // could work alongside this run's reading.
  if (w.baseline) w.baseline->finish();
  // Checked only now because a standard may name a column of temp.met, known once that table is
  // read.
  for (const Standard& s : w.standards) {
    const std::optional<Column> column = w.run.find(s.variable);
    if (!column)
      refuseArguments(info, "--standards " + quoted(*options.standards) + " line " +
                                std::to_string(s.line) + ": no table of the run has a column " +
                                quoted(s.variable));
    // The reach is checked only in a usable table. For one that is missing or faulty the arguments
    // are not blamed; standardGroups warns that the standard is not counted.
    if (s.reach && w.run.usable(column->table) && !w.run.hasReach(column->table, *s.reach))
      refuseArguments(info, "--standards " + quoted(*options.standards) + " line " +
                                std::to_string(s.line) + ": " + w.run.table(column->table).file +
                                " has no reach " + std::to_string(*s.reach));
  }

  say("Run " + withoutBlanks(own.name.prefix) + " " + own.name.runCode + ", its tables:");
  tellTables(w.run);
  if (w.baseline) {
    say("Baseline " + withoutBlanks(w.baseline->name().prefix) + " " + w.baseline->name().runCode +
        " in " + *options.baseline + ", its tables:");
    tellTables(*w.baseline);
  }
  std::optional<Pairing> pairing;
  std::vector<StandardRow> standardRows;
  pairAndCount(w, pairing, standardRows);
  // The same flag decided whether pairAndCount filled `pairing`, so it holds a value here.
  if (w.observedRead) observedWork(w, *pairing);
  if (options.standards) standardsWork(w, standardRows);
  if (w.baseline) compareWork(w);
  stopRun();
}

} // namespace runstats
