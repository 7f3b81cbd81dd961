# The project's commands. Every target first makes sure the system packages
# it needs are there (scripts/setup is quick when they are): building and
# running the program need fewer than the tests, benchmarks and checks,
# whose own packages only their targets install (scripts/setup --tests).
BUILD ?= build
CMAKE_FLAGS ?=
# The sanitizer and fuzzing builds, each in a folder of its own.
SANITIZE_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SEED ?= 0
SOAK_SECONDS ?= 600
# Where `make install` puts the program: ~/.local is one user's install, with
# the plug-ins in ~/.vst3 and ~/.lv2; PREFIX=/usr/local installs for everyone.
PREFIX ?= $(HOME)/.local

.PHONY: all setup setup-tests configure build test test-ardour run bench clean test-sanitize test-tsan fuzz-configure fuzz fuzz-check fuzz-campaign soak \
	install uninstall format format-check

all: build

setup:
	@scripts/setup

setup-tests:
	@scripts/setup --tests

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) > /dev/null

# The build loads the plug-in (the framework's LV2 helper writes the bundle's
# metadata that way), and the framework opens display ":0" when DISPLAY is
# unset: a virtual display that a test started there and then ended took the
# helper, and the build, down with it. The build needs no display at all.
HEADLESS = DISPLAY=:none

build: configure
	@$(HEADLESS) cmake --build $(BUILD)

test: setup-tests
	@$(MAKE) --no-print-directory build
	@cd $(BUILD) && ctest --output-on-failure -j2

# Only the plug-ins in Ardour, headless (needs `apt-get install ardour`; each
# run is a few seconds, ARDOUR_CHECK_REPEAT runs per format and settling time).
test-ardour: setup-tests
	@$(MAKE) --no-print-directory build
	@cd $(BUILD) && ctest --output-on-failure -L ardour

STANDALONE = $(BUILD)/source/processor/Pumicelight_artefacts/$(CONFIG)/Standalone/Pumicelight
CONFIG ?= RelWithDebInfo

# The stand-alone window needs a display; without one, say so instead of crashing.
run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "No display here: render offline instead with $(BUILD)/tools/pumicelight-render --help"; \
	else \
		$(STANDALONE); \
	fi

# "sudo" when the nearest folder of $(1) that exists is not the user's to
# write, so that only the copying runs as root, never the build.
sudo_for = $$(d="$(1)"; while [ ! -e "$$d" ]; do d=$$(dirname "$$d"); done; [ -w "$$d" ] || echo sudo)

# Copies the plug-ins, the application, its desktop entry and icon and the
# command-line tools into place, stripped; the README says where each goes.
install: build
	@$(call sudo_for,$(PREFIX)) cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# Takes away what the last `make install` put, as its manifest lists it.
MANIFEST = $(BUILD)/install_manifest.txt
uninstall:
	@$(call sudo_for,$$(dirname "$$(head -n 1 $(MANIFEST) 2>/dev/null || echo .)")) \
		cmake -DMANIFEST=$(MANIFEST) -P cmake/Uninstall.cmake

bench: setup-tests
	@$(MAKE) --no-print-directory build
	@$(HEADLESS) cmake --build $(BUILD) --target run_benchmarks

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: setup-tests
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DPL_SANITIZE=address > /dev/null
	@$(HEADLESS) cmake --build $(SANITIZE_BUILD) --target all_tests
	@cd $(SANITIZE_BUILD) && ctest --output-on-failure -j2

# The tests that run code on more than one thread, under ThreadSanitizer.
test-tsan: setup-tests
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DPL_SANITIZE=thread > /dev/null
	@$(HEADLESS) cmake --build $(TSAN_BUILD) --target thread_tests
	@cd $(TSAN_BUILD) && ctest --output-on-failure -j2 -L threads

# Every fuzz target for FUZZ_SECONDS seconds each (libFuzzer needs clang).
fuzz-configure: setup-tests
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DPL_SANITIZE=fuzzer \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > /dev/null

fuzz: fuzz-configure
	@$(HEADLESS) cmake --build $(FUZZ_BUILD) --target fuzzers
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_SEED=$(FUZZ_SEED) scripts/fuzz $(FUZZ_BUILD)

# Every target at once, FUZZ_RUNS executions each (default a million) on
# FUZZ_JOBS processors (default half of them), what added coverage merged
# into fuzz/corpus/ (docs/FUZZING.md).
FUZZ_RUNS ?= 1000000
FUZZ_JOBS ?= $(shell echo $$(( ($$(nproc) + 1) / 2 )))
fuzz-campaign: fuzz-configure
	@$(HEADLESS) cmake --build $(FUZZ_BUILD) --target fuzzers
	@scripts/fuzz --campaign --runs $(FUZZ_RUNS) --jobs $(FUZZ_JOBS) --seed $(FUZZ_SEED) $(FUZZ_BUILD)

# What CI keeps of the fuzz build: clang compiles the host-state target (the
# engine, the editor and the surface with it, so that an option or attribute
# clang refuses anywhere there stops CI) and libFuzzer replays its corpus.
fuzz-check: fuzz-configure
	@$(HEADLESS) cmake --build $(FUZZ_BUILD) --target fuzz_state
	@$(FUZZ_BUILD)/fuzz/fuzz_state -runs=0 fuzz/corpus/fuzz_state

# The code's layout: format applies .clang-format to our sources, format-check
# only reports (CI runs it).
format: setup-tests
	@scripts/format

format-check: setup-tests
	@scripts/format --check

# A long session of the processor with everything happening at once.
soak: setup-tests
	@$(MAKE) --no-print-directory build
	@$(BUILD)/tools/pumicelight-soak --seconds $(SOAK_SECONDS)

clean:
	@rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
