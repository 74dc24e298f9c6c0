# The commands the README leads with. BUILD moves every build folder (default build/).
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 300
export WYR_BUILD_ROOT := $(abspath $(BUILD))

.PHONY: all build demo check fuzz bench deps clean linux win64 win32 linux-asan linux-tsan fuzz-build dist reproducible

all: build

deps:
	bash tools/install-deps.sh

$(BUILD)/%/CMakeCache.txt:
	cmake --preset $* -B $(BUILD)/$* -DWYR_LINUX_DIR=$(abspath $(BUILD))/linux -DWYR_WIN64_DIR=$(abspath $(BUILD))/win64 -DWYR_WIN32_DIR=$(abspath $(BUILD))/win32 >/dev/null

linux win64 win32 linux-asan: %: $(BUILD)/%/CMakeCache.txt
	cmake --build $(BUILD)/$* -j $(JOBS)

# Under the thread sanitizer only the unit tests of threaded code are built; run-checks.sh runs what is there.
TSAN_TESTS = service_log_test platform_output_queue_test
linux-tsan: $(BUILD)/linux-tsan/CMakeCache.txt
	cmake --build $(BUILD)/linux-tsan -j $(JOBS) --target $(TSAN_TESTS)

fuzz-build: $(BUILD)/fuzz/CMakeCache.txt
	cmake --build $(BUILD)/fuzz -j $(JOBS)

build: deps
	$(MAKE) win64 win32 linux

demo: build
	bash tools/demo.sh $(BUILD)

check: deps
	$(MAKE) win64 win32 linux linux-asan linux-tsan fuzz-build
	bash tools/run-checks.sh $(BUILD)

fuzz: deps fuzz-build
	bash tools/run-fuzz.sh $(BUILD) $(FUZZ_SECONDS)

bench: build
	bash tools/bench.sh $(BUILD)

# The release files in dist/: only the programs they hold are built.
dist: deps $(BUILD)/linux/CMakeCache.txt $(BUILD)/win64/CMakeCache.txt $(BUILD)/win32/CMakeCache.txt
	cmake --build $(BUILD)/linux -j $(JOBS) --target wyr wyr-pack wyr_bridge_jar
	cmake --build $(BUILD)/win64 -j $(JOBS) --target wyr wyrw wyr-pack
	cmake --build $(BUILD)/win32 -j $(JOBS) --target wyr wyrw
	bash tools/dist.sh $(BUILD) dist

# Two dist builds of the last commit in two folders, compared byte for byte.
reproducible: deps
	bash tools/check-reproducible.sh $(JOBS)

clean:
	rm -rf $(BUILD)
