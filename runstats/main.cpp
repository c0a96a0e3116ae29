/*
 * Holds the program's name and help text and runs it in three steps: information requests,
 * options, then the work. The same info goes to each step, so they share one name and one help
 * text. The options are complete before run starts and are not changed afterwards, as main keeps
 * them const.
 */
#include "recio/program_info.h"
#include "runstats/options.h"
#include "runstats/runstats.h"

namespace {

// The raw string needs its own delimiter because the text holds a closing parenthesis followed by
// a quote, in the ratings example after 58(6), where a plain raw string would end. Line breaks and
// blanks are part of the text. The sample rows follow the formulas beside them, so change both
// together: for Flow, means 2.5 and 3 over four pairs give bias 0.5 and pbias 100 * (10 - 12) / 10
// = -20. In the DO standards row, 35 steps of two hours make 70 hours, and 35 of 1464 steps are
// 2.39 percent.
constexpr recio::ProgramInfo info{
    "runstats", R"help(Compares one VESK run with observations, with standards and with another
run, after flowcsv, qualcsv, ecocsv and met. Run it in the folder of the run.

Usage: runstats [--observed FILE] [--standards FILE] [--baseline DIR]
                [--pair nearest|daily] [--tolerance HOURS] [--ratings FILE] [-o DIR]
  --observed FILE    observations to pair with the run: writes pppp_cc_skill.csv
                     and pppp_cc_unpaired.csv
  --standards FILE   standards to count violations of: pppp_cc_standards.csv
  --baseline DIR     another run's folder to compare with: pppp_cc_compare.csv
  --pair nearest     each observation with the step nearest in time (default;
                     a tie goes to the earlier step)
  --pair daily       each observation with the model's mean of its day (the
                     day's twelve steps, 02:00 to 24:00)
  --tolerance HOURS  the farthest a nearest step may be (default 1, half a step)
  --ratings FILE     the ratings' criteria instead of the built-in table
  -o DIR             write the outputs into DIR (default: the run's folder)
  --help, --version

Reads:
  Filename.dat       line 1: prefix (columns 1-4) and run code (columns 6-7)
  pppp_cc_hyd.csv, pppp_ccw.csv, pppp_ccb.csv, pppp_cce.csv, temp.met
                     those the observations and standards name (all with
                     --baseline), as runview reads them
Observed file (CSV; a header line, columns in any order, others ignored):
  reach,time,variable,value
  3,2026-06-01T12:00,DO,7.9
  3,152.75,Flow,41.2
  time: a day of the year with its fraction as the tables' Date column, or a
  date ("2026-06-01", "2026-06-01T12:00", "2026-06-01 12:00:30") placed on the
  model's 365-day year by month and day (29 February is reported and left out);
  variable: a column of the tables (Flow, Depth, Vel, DO, Temp, CLAD, ...);
  reach: empty or 0 for a column of temp.met.
Standards file (CSV): variable,op,limit and optionally reach (empty: every
  reach); op is <, <=, > or >=, and a step is in violation when value op limit:
  variable,op,limit,reach
  DO,<,5,
  Temp,>,22,3
Ratings file (CSV): variable,measure,grade,op,limit (other columns, such as
  source, ignored); measure nse, kge, rsr, r, r2, pbias or |pbias|; grade very
  good, good or satisfactory, reached when measure op limit:
  variable,measure,grade,op,limit,source
  Flow,nse,very good,>,0.80,"Moriasi et al. 2015, Trans. ASABE 58(6)"
  A measure's grade is the best it reaches (else not satisfactory), a row's
  rating the lowest of its measures' grades. Built in: flow (NSE, R2, |PBIAS|,
  four grades), SS, TP and NIT (satisfactory) after Moriasi et al. 2015.

Writes (CSV, lines ending in CR LF, numbers in the shortest text that reads
back as the same double, an undefined measure as an empty cell):
  pppp_cc_skill.csv  a row per variable and reach with pairs, and per variable
                     over all reaches (reach "all"):
    variable,reach,n,obs_mean,sim_mean,bias,pbias,rmse,rsr,nse,kge,r,alpha,beta,r2,rating
    Flow,all,4,2.5,3,0.5,-20,0.7071067811865476,0.6324555320336759,0.6,0.750417877242106,...
    bias = mean(s-o); pbias = 100 sum(o-s)/sum(o); rmse = sqrt(mean((s-o)^2));
    rsr = sqrt(sum((o-s)^2))/sqrt(sum((o-mean o)^2)); nse = 1 - sum((o-s)^2)/
    sum((o-mean o)^2); r Pearson's; alpha = sd(s)/sd(o); beta = mean s/mean o;
    kge = 1 - sqrt((r-1)^2 + (alpha-1)^2 + (beta-1)^2); r2 = r^2. Undefined
    (empty): with fewer than 2 pairs, without variance, with sum(o) = 0.
  pppp_cc_unpaired.csv  every observation not paired, and why:
    line,reach,time,variable,value,reason
    14,9,160.5,DO,4,no such reach
  pppp_cc_standards.csv  a row per standard and reach (times as the Date column):
    variable,op,limit,reach,steps,violation_steps,violation_hours,percent,spells,
    longest_hours,longest_start,longest_end,first,last
    DO,<,5,1,1464,35,70,2.390710382513661,4,24,178.917,179.833,160.083,212.167
  pppp_cc_compare.csv  per variable and reach of both runs, over the steps both
    hold: mean, min, max, p10, p50, p90 (between the nearest ranks) and, with
    --standards, the hours of violation; difference = run - baseline:
    variable,reach,n,measure,baseline,run,difference
    DO,1,1464,mean,8.1,7.9,-0.1999999999999993
    DO,1,1464,hours < 5,12,20,8
Outputs are written under a temporary name and renamed when complete; an
output that would be one of the inputs is refused before anything is read.
Console: the tables read, the pairs, each variable's skill and rating over all
reaches, each standard's hours, the comparison. Reports go to standard error,
naming the file and line: a line of the observed file that is not read, 29
February and observations not paired are warnings (error 201); a table that
is not what its name says, or an observed file without its columns, is error
200 (its rows are not used); an output that cannot be written ends the run.
Exit status 2: the arguments, standards or ratings were refused, nothing written.
)help"};

} // namespace

int main(int argc, char** argv) {
  // Sees the arguments before parseOptions does, so a request for help or the version can be
  // answered without the rest of the command line having to make sense. Moving it below the
  // parsing would lose that.
  recio::answerInfoRequest(argc, argv, info);
  // Takes info as well as the arguments. The result is a value owned by main, so it lives until
  // run returns and can be passed on by reference.
  const runstats::Options options = runstats::parseOptions(info, argc, argv);
  // No return statement follows: reaching the end of main gives exit status 0. A run that is to
  // end with another status, such as the 2 named in the help, has to exit from inside one of these
  // calls.
  runstats::run(info, options);
}
