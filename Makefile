# Thin driver over CMake: every target configures and builds what it needs.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)
# Seconds each fuzz target runs within `make test`.
FUZZ_SECONDS := 15

<<<<<<< HEAD
.PHONY: all test test-release test-sanitize test-fuzz demo bench bench-instructions compare clean
=======
.PHONY: all test test-release test-sanitize test-fuzz demo bench bench-instructions exhaustive clean
>>>>>>> output

all:
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/release -j $(JOBS)

demo:
	bash tools/demo.sh $(BUILD)/release $(JOBS)

# Every test three ways: the release build, the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz target for a
# short, bounded time.
test: test-release test-sanitize test-fuzz

test-release: all
	ctest --test-dir $(BUILD)/release --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(BUILD)/sanitize -DCMAKE_BUILD_TYPE=Debug -DRECIO_SANITIZE=ON -DRECIO_BENCH=OFF
	cmake --build $(BUILD)/sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(BUILD)/sanitize --output-on-failure -j $(JOBS)

test-fuzz:
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DRECIO_FUZZ=ON -DRECIO_TESTS=OFF -DRECIO_BENCH=OFF -DFUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	ctest --test-dir $(BUILD)/fuzz --output-on-failure -j $(JOBS)

# The end-to-end benchmark (never part of the tests): wall time against an
# I/O floor, and instructions per row under callgrind, on the default and the
# real-looking sample run. BENCH_BUILD=DIR measures the programs of another
# build tree of this repo (an older build, say) as it stands.
BENCH_BUILD := $(BUILD)/release

bench:
	BENCH_TOOLS=$(BUILD)/release bash bench/run_bench.sh $(BENCH_BUILD) $(JOBS)

bench-instructions:
	BENCH_TOOLS=$(BUILD)/release bash bench/run_bench.sh --instructions $(BENCH_BUILD) $(JOBS)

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
