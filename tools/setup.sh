#!/bin/sh
# What building and testing need on Debian or Ubuntu. Checks each package
# and installs the missing ones when run as root where apt-get exists;
# otherwise prints the apt-get line and fails.
#
#   tools/setup.sh demo    what the programs need (make demo, make all)
#   tools/setup.sh         everything: tests, Windows build, benchmarks
set -u

# cmake, make, g++: the build; clang and its runtime libraries: the fuzz
# targets (libFuzzer, sanitizers); googletest (the sources, for the Windows
# build), libgtest-dev, libgmock-dev: the tests; libbenchmark-dev: the
# micro-benchmarks; libfast-float-dev: number reading; mingw-w64 and wine:
# the Windows programs and their tests; valgrind: make bench-instructions;
# clang-format: the format check of make test; chromium: the tests of
# runview's page in a real browser; dpkg-dev: the .deb of make dist;
# pybind11-dev and python3-dev: the Python module; python3-numpy, -pandas,
# -xarray, -netcdf4, -dask, -distributed and -pytest: its tests;
# r-cran-vroom: its benchmark against R; r-cran-ncdf4: the test that R
# opens its NetCDF files.
PACKAGES="cmake make g++ libfast-float-dev"
if [ "${1:-}" != demo ]; then
  PACKAGES="$PACKAGES clang clang-format libclang-rt-dev googletest libgtest-dev libgmock-dev
libbenchmark-dev g++-mingw-w64-x86-64-posix wine wine64 valgrind dpkg-dev pybind11-dev python3-dev
python3-numpy python3-pandas python3-xarray python3-netcdf4 python3-dask python3-distributed
python3-pytest r-cran-vroom r-cran-ncdf4"
  # Installed when it can be; where no browser can be, the tests of the page
  # are skipped, each saying so.
  BROWSER=chromium
fi
PACKAGES=$(echo $PACKAGES)
LINE="apt-get update && apt-get install -y --no-install-recommends $PACKAGES ${BROWSER:-}"

# The browser of the page's tests: chromium, or one already there.
browser() {
  [ -n "${BROWSER:-}" ] || return 0
  for b in chromium chromium-browser google-chrome-stable google-chrome; do
    command -v "$b" >/dev/null 2>&1 && return 0
  done
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "setup: installing $BROWSER"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$BROWSER" && return 0
  fi
  echo "setup: no browser could be installed ($BROWSER): the tests of runview's page will be skipped" >&2
}

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "setup: not a Debian or Ubuntu system; the build needs the equivalents of: $PACKAGES ${BROWSER:-}" >&2
  exit 0
fi

missing=
for package in $PACKAGES; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)
  [ "$status" = "install ok installed" ] || missing="$missing $package"
done
if [ -z "$missing" ]; then
  browser
  exit 0
fi

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "setup: installing$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update && apt-get install -y --no-install-recommends $missing && browser && exit 0
  echo "setup: the installation failed" >&2
  exit 1
fi
echo "setup: missing:$missing" >&2
echo "Install what the build needs, as root:" >&2
echo "  $LINE" >&2
exit 1
