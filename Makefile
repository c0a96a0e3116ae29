# Thin driver over CMake: every target configures and builds what it needs.
BUILD := build
WINDOWS := $(BUILD)/windows
JOBS := $(shell nproc 2>/dev/null || echo 2)
# Seconds each fuzz target runs within `make test`.
FUZZ_SECONDS := 15

.PHONY: all setup setup-demo windows test format-check test-release test-sanitize test-fuzz test-windows demo dist \
	bench bench-vs bench-layoutcsv bench-python bench-python-run bench-runstats bench-instructions compare exhaustive clean

# What the build needs, installed when missing (tools/setup.sh holds the list).
setup:
	@sh tools/setup.sh

# What the programs alone need (make demo installs no test tools).
setup-demo:
	@sh tools/setup.sh demo

all: setup
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/release -j $(JOBS)

# The Windows programs: 64-bit, cross-compiled with mingw-w64, each .exe
# standing alone.
windows: setup
	cmake -S . -B $(WINDOWS) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DRECIO_BENCH=OFF -DRECIO_WERROR=ON
	cmake --build $(WINDOWS) -j $(JOBS)

demo: setup-demo
	bash tools/demo.sh $(BUILD)/release $(JOBS)

# Every test four ways: the release build, the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, each fuzz target for a
# short, bounded time, and the Windows programs under wine.
test: setup format-check test-release test-sanitize test-fuzz test-windows

# Every C++ source formatted as the committed .clang-format says.
format-check: setup
	sh tools/format_check.sh

test-release: setup
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release -DRECIO_WERROR=ON -DRECIO_TESTS=ON
	cmake --build $(BUILD)/release -j $(JOBS)
	ctest --test-dir $(BUILD)/release --output-on-failure -j $(JOBS) -LE windows

test-sanitize: setup
	cmake -S . -B $(BUILD)/sanitize -DCMAKE_BUILD_TYPE=Debug -DRECIO_SANITIZE=ON -DRECIO_BENCH=OFF \
	  -DRECIO_WERROR=ON
	cmake --build $(BUILD)/sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(BUILD)/sanitize --output-on-failure -j $(JOBS)

test-fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DRECIO_FUZZ=ON -DRECIO_TESTS=OFF -DRECIO_BENCH=OFF -DFUZZ_SECONDS=$(FUZZ_SECONDS) \
	  -DRECIO_WERROR=ON
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	ctest --test-dir $(BUILD)/fuzz --output-on-failure -j $(JOBS)

# The library's unit tests built for Windows and run under wine; the
# end-to-end tests (built in the release tree) on the .exe files; and the
# cross-check of both builds' outputs. The wine session ends with them.
test-windows: windows
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release -DRECIO_TESTS=ON \
	  -DRECIO_WINDOWS_BUILD=$(abspath $(WINDOWS))
	cmake --build $(BUILD)/release -j $(JOBS)
	rm -f $(WINDOWS)/wine-run-retries.log; status=0; \
	ctest --test-dir $(WINDOWS) --output-on-failure -j $(JOBS) || status=1; \
	ctest --test-dir $(BUILD)/release --output-on-failure -j $(JOBS) -L windows || status=1; \
	$(WINDOWS)/wine-run --stop; \
	retries=$$(cat $(WINDOWS)/wine-run-retries.log 2>/dev/null | wc -l); \
	echo "wine: $$retries program run(s) retried after a failure of wine's own"; \
	[ $$retries -eq 0 ] || cat $(WINDOWS)/wine-run-retries.log; exit $$status

# The release packages in $(BUILD)/dist: vesk-post-<version>-linux-x64.tar.gz
# and vesk-post-<version>-windows-x64.zip, checked by running their programs.
dist: all windows
	rm -rf $(BUILD)/dist
	cpack --config $(BUILD)/release/CPackConfig.cmake -B $(BUILD)/dist
	cpack --config $(WINDOWS)/CPackConfig.cmake -B $(BUILD)/dist
	rm -rf $(BUILD)/dist/_CPack_Packages
	status=0; \
	sh tools/check_packages.sh $(BUILD)/dist $(WINDOWS)/wine-run $(BUILD)/release/tools/rungen \
	  || status=1; \
	$(WINDOWS)/wine-run --stop; exit $$status

# The end-to-end benchmark (never part of the tests): wall time against an
# I/O floor, and instructions per row under callgrind, on the default and the
# real-looking sample run. BENCH_BUILD=DIR measures the programs of another
# build tree of this repo (an older build, say) as it stands.
BENCH_BUILD := $(BUILD)/release

bench: setup
	BENCH_TOOLS=$(BUILD)/release bash bench/run_bench.sh $(BENCH_BUILD) $(JOBS)

bench-instructions: setup
	BENCH_TOOLS=$(BUILD)/release bash bench/run_bench.sh --instructions $(BENCH_BUILD) $(JOBS)

# The programs of this build against a base build (a commit or a build
# folder), run by turns, the median of the pair ratios per program and run:
# make bench-vs BASE=<commit> [PAIRS=11].
bench-vs: setup
	@test -n "$(BASE)" || { echo "usage: make bench-vs BASE=<commit or build folder> [PAIRS=11]"; exit 2; }
	PAIRS=$${PAIRS:-11} bash bench/bench_vs.sh $(BASE) $(BUILD)/release $(JOBS)

# layoutcsv on a 1,000,000-row file: 2 threads against 1, standard output
# against -o, and against another build's program with
# make bench-layoutcsv BASE_LAYOUTCSV=<path to its layoutcsv> [PAIRS=11].
bench-layoutcsv: all
	PAIRS=$${PAIRS:-11} bash bench/layoutcsv_threads.sh $(BASE_LAYOUTCSV)

# The Python package on the same 1,000,000-row file: read_fixed against
# pandas.read_fwf and R's vroom_fwf, write_fixed against layoutcsv, and
# read_fixed's peak memory [PAIRS=7] [PANDAS_PAIRS=3].
bench-python: all
	bash bench/python_fixed.sh

# read_run of the big real-looking run against flowcsv, qualcsv and ecocsv
# writing their CSV tables of it [PAIRS=11].
bench-python-run: all
	PAIRS=$${PAIRS:-11} bash bench/python_run.sh

# runstats against flowcsv on the big real-looking run with 10,000
# observations and 10 standards, run by turns: make bench-runstats [PAIRS=21].
bench-runstats: all
	bash bench/runstats_ratio.sh $(BUILD)/release $${PAIRS:-21}

# Runs the four programs of two builds on generated runs and failure
# fixtures and compares every byte they write: make compare OLD=DIR [NEW=DIR].
NEW := $(BUILD)/release

compare: all
	@test -n "$(OLD)" || { echo "usage: make compare OLD=DIR [NEW=DIR]"; exit 2; }
	bash tools/compare_builds.sh $(OLD) $(NEW)

# Every one of the 2^32 float bit patterns through the real output edits,
# checked against an independent reference and read back (never part of the
# tests, which run a sample; about a quarter of an hour on two idle cores).
exhaustive: all
	nice -n 10 $(BUILD)/release/tests/exhaustive/every_float --all

clean:
	rm -rf $(BUILD)
