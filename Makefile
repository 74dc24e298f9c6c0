# The commands the README leads with. BUILD moves every build folder (default build/).
# SPDX-License-Identifier: Apache-2.0
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 300
export WYR_BUILD_ROOT := $(abspath $(BUILD))
# The targets' presets, from the one list of targets.
TARGET_PRESETS := $(shell awk '!/^\#/ && NF { print $$2 }' cmake/targets.tsv)
# Each build learns where every target's build folder is (WYR_LINUX_DIR, WYR_WIN64_DIR...).
TARGET_DIRS := $(foreach preset,$(TARGET_PRESETS),-DWYR_$(shell echo $(preset) | tr a-z- A-Z_)_DIR=$(abspath $(BUILD))/$(preset))

.PHONY: all build demo check fuzz bench deps clean $(TARGET_PRESETS) linux-asan linux-tsan fuzz-build dist reproducible

all: build

deps:
	bash tools/install-deps.sh

$(BUILD)/%/CMakeCache.txt:
	cmake --preset $* -B $(BUILD)/$* $(TARGET_DIRS) >/dev/null

$(TARGET_PRESETS) linux-asan: %: $(BUILD)/%/CMakeCache.txt
	cmake --build $(BUILD)/$* -j $(JOBS)

# Under the thread sanitizer only the unit tests of threaded code are built; run-checks.sh runs what is there.
TSAN_TESTS = service_log_test platform_output_queue_test service_state_test
linux-tsan: $(BUILD)/linux-tsan/CMakeCache.txt
	cmake --build $(BUILD)/linux-tsan -j $(JOBS) --target $(TSAN_TESTS)

fuzz-build: $(BUILD)/fuzz/CMakeCache.txt
	cmake --build $(BUILD)/fuzz -j $(JOBS)

build: deps
	$(MAKE) $(TARGET_PRESETS)

demo: build
	bash tools/demo.sh $(BUILD)

check: deps
	$(MAKE) $(TARGET_PRESETS) linux-asan linux-tsan fuzz-build
	bash tools/run-checks.sh $(BUILD)

fuzz: deps fuzz-build
	bash tools/run-fuzz.sh $(BUILD) $(FUZZ_SECONDS)

bench: build
	bash tools/bench.sh $(BUILD)

# The release files in dist/: only the programs they hold are built.
# Every target's launchers; wyr-pack for the Linux and Windows x86_64 release files.
dist: deps $(foreach preset,$(TARGET_PRESETS),$(BUILD)/$(preset)/CMakeCache.txt)
	$(foreach preset,$(TARGET_PRESETS),cmake --build $(BUILD)/$(preset) -j $(JOBS) --target wyr_launchers &&) true
	cmake --build $(BUILD)/linux -j $(JOBS) --target wyr-pack wyr_bridge_jar
	cmake --build $(BUILD)/win64 -j $(JOBS) --target wyr-pack
	bash tools/dist.sh $(BUILD) dist

# Two dist builds of the last commit in two folders, compared byte for byte.
reproducible: deps
	bash tools/check-reproducible.sh $(JOBS)

clean:
	rm -rf $(BUILD)
