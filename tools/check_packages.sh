#!/bin/sh
# Checks the release packages that make dist leaves in DIST: each holds what
# it should, and its programs run (the Windows ones under wine) and write
# the same files on a generated run (runview's page too); the Debian package
# names itself, its version and its dependencies, and its programs run from
# where it unpacks.
#   tools/check_packages.sh DIST WINE_RUN RUNGEN
set -eu
dist=$(readlink -f "$1") wine_run=$(readlink -f "$2") rungen=$(readlink -f "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

linux=$(ls "$dist"/vesk-post-*-linux-x64.tar.gz)
windows=$(ls "$dist"/vesk-post-*-windows-x64.zip)
(cd "$work" && cmake -E tar xf "$linux" && cmake -E tar xf "$windows")
linux_dir=$work/$(basename "$linux" .tar.gz)
windows_dir=$work/$(basename "$windows" .zip)

fail() { echo "check_packages: $*" >&2; exit 1; }
contents() { (cd "$1" && find . -type f | sort | tr '\n' ' '); }
# The Python package's files in the dist-packages folder under DIR, in the
# order contents() lists them (its folder's name carries Python's version).
python_files() {
  (cd "$1" && find . -path "*/dist-packages/recio/*" -type f | sort | tr '\n' ' ')
}
python_ok() {
  case "$(python_files "$1")" in
    *"/recio/__init__.py ."*"/recio/_codec."*".so ."*"/recio/fixed_columns.py ") return 0 ;;
  esac
  return 1
}
python_linux=$(python_files "$linux_dir")
python_ok "$linux_dir" || fail "$(basename "$linux") holds no Python package recio: $python_linux"
[ "$(contents "$linux_dir")" = "./bin/csvlayout ./bin/ecocsv ./bin/flowcsv ./bin/layoutcsv ./bin/met ./bin/qualcsv ./bin/runstats ./bin/runview $python_linux" ] ||
  fail "$(basename "$linux") holds: $(contents "$linux_dir")"
[ "$(contents "$windows_dir")" = "./README.txt ./bin/csvlayout.exe ./bin/ecocsv.exe ./bin/flowcsv.exe ./bin/layoutcsv.exe ./bin/met.exe ./bin/qualcsv.exe ./bin/runstats.exe ./bin/runview.exe " ] ||
  fail "$(basename "$windows") holds: $(contents "$windows_dir")"
grep -q "$(printf 'met.exe.*\r$')" "$windows_dir/README.txt" || fail "README.txt: lines must end in CR LF"
grep -q "double-click it" "$windows_dir/README.txt" || fail "README.txt does not tell how to run runview.exe"

# The Debian package: its name, version and dependencies, its eight
# programs in usr/bin, each answering --version from where it unpacks, and
# the Python package in usr/lib/python3/dist-packages, which Debian's Python
# imports from there.
deb=$(ls "$dist"/vesk-post_*.deb)
version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-deb -f "$deb" Package)" = vesk-post ] || fail "$(basename "$deb") names another package"
[ "$deb" = "$dist/vesk-post_${version}_$(dpkg-deb -f "$deb" Architecture).deb" ] ||
  fail "$(basename "$deb"): the name is not vesk-post_VERSION_ARCH.deb"
depends=$(dpkg-deb -f "$deb" Depends)
# The programs carry the C++ run-time in themselves: the C library is the
# one they need.
for library in libc6; do
  case ", $depends" in *", $library "*) ;; *) fail "$(basename "$deb") does not depend on $library: $depends" ;; esac
done
dpkg-deb --info "$deb" | grep -q "^ Package: vesk-post$" || fail "dpkg-deb --info: no package name"
dpkg-deb -x "$deb" "$work/deb"
python_deb=$(python_files "$work/deb")
[ "$(contents "$work/deb")" = "./usr/bin/csvlayout ./usr/bin/ecocsv ./usr/bin/flowcsv ./usr/bin/layoutcsv ./usr/bin/met ./usr/bin/qualcsv ./usr/bin/runstats ./usr/bin/runview $python_deb" ] &&
  python_ok "$work/deb" && [ -d "$work/deb/usr/lib/python3/dist-packages/recio" ] ||
  fail "$(basename "$deb") holds: $(contents "$work/deb")"
PYTHONPATH="$work/deb/usr/lib/python3/dist-packages" /usr/bin/python3 -c "import recio, sys; sys.exit(recio.read_fixed.__name__ != 'read_fixed')" ||
  fail "the Python package recio of $(basename "$deb") does not import"
for program in flowcsv qualcsv ecocsv met layoutcsv runview csvlayout runstats; do
  [ "$("$work/deb/usr/bin/$program" --version | tr -d '\r')" = "$program $version" ] ||
    fail "$program from $(basename "$deb") does not answer --version with $version"
done
# Where apt-get is, it finds what the package depends on (a simulation:
# nothing is installed). Where this very version is installed already, the
# simulation installs nothing and says so: that is no failure.
if command -v apt-get >/dev/null 2>&1; then
  simulation=$(apt-get install -s "$deb" 2>&1)
  printf '%s\n' "$simulation" |
    grep -Eq "^Inst vesk-post |^vesk-post is already the newest version \\($version\\)" ||
    fail "apt-get install $deb would not install it: $(printf '%s\n' "$simulation" | tail -n 3)"
fi

# A generated run in two copies, one for each package's programs.
"$rungen" --dir "$work/run-linux" --reaches 3 --months 1 --first-day 182 --prn-files 2 >/dev/null
cp -r "$work/run-linux" "$work/run-windows"
for program in flowcsv qualcsv ecocsv met runview; do
  version=$("$linux_dir/bin/$program" --version)
  [ "$("$wine_run" "$windows_dir/bin/$program.exe" --version)" = "$version" ] ||
    fail "$program.exe --version differs from $program's: $version"
  (cd "$work/run-linux" && "$linux_dir/bin/$program" <met_answers.txt >"../$program-linux.out") ||
    fail "$program from $(basename "$linux") ended with status $?"
  (cd "$work/run-windows" && "$wine_run" "$windows_dir/bin/$program.exe" <met_answers.txt \
    >"../$program-windows.out") || fail "$program.exe from $(basename "$windows") ended with status $?"
  cmp -s "$work/$program-linux.out" "$work/$program-windows.out" ||
    fail "$program: the console differs between the packages"
done
# layoutcsv on the run's ecology file, plain and through a row layout.
layout="(2I4, F10.3, 3F10.1, 24F10.5, 5E10.3)"
row_layout="(2(I4, ','), 28(F10.3, ','), 4(E10.3, ','), E10.3)"
for side in linux windows; do
  if [ $side = linux ]; then run="$linux_dir/bin/layoutcsv"; else run="$wine_run $windows_dir/bin/layoutcsv.exe"; fi
  (cd "$work/run-$side" && $run --version >"../layoutcsv-$side.out" &&
    $run --layout "$layout" ecol97c.csv -o eco-plain.csv >>"../layoutcsv-$side.out" &&
    $run --layout "$layout" --row-layout "$row_layout" ecol97c.csv -o eco-row.csv \
      >>"../layoutcsv-$side.out") || fail "layoutcsv from the $side package ended with status $?"
  # and csvlayout writing the plain table back as fixed columns.
  if [ $side = linux ]; then run="$linux_dir/bin/csvlayout"; else run="$wine_run $windows_dir/bin/csvlayout.exe"; fi
  (cd "$work/run-$side" && $run --layout "$layout" eco-plain.csv -o eco-back.txt \
    >>"../layoutcsv-$side.out") || fail "csvlayout from the $side package ended with status $?"
done
cmp -s "$work/layoutcsv-linux.out" "$work/layoutcsv-windows.out" ||
  fail "layoutcsv: the console differs between the packages"
# runstats on the run's tables, with made-up observations and standards.
tools=$(dirname "$0")
bash "$tools/observations.sh" "$work/run-linux" 100 "$work/observed.csv" "$work/standards.csv"
for side in linux windows; do
  if [ $side = linux ]; then run="$linux_dir/bin/runstats"; else run="$wine_run $windows_dir/bin/runstats.exe"; fi
  (cd "$work/run-$side" && $run --version >"../runstats-$side.out" &&
    $run --observed ../observed.csv --standards ../standards.csv >>"../runstats-$side.out") ||
    fail "runstats from the $side package ended with status $?"
done
cmp -s "$work/runstats-linux.out" "$work/runstats-windows.out" ||
  fail "runstats: the console differs between the packages"
diff -r "$work/run-linux" "$work/run-windows" >/dev/null || fail "the packages' programs wrote different files"
echo "check_packages: $(basename "$linux"), $(basename "$windows") and $(basename "$deb") hold their programs, which run alike"
