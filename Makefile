# Thin driver over CMake: every target configures and builds what it needs.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all test demo bench clean

all:
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/release -j $(JOBS)

demo:
	bash tools/demo.sh $(BUILD)/release $(JOBS)

test: all
	ctest --test-dir $(BUILD)/release --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
