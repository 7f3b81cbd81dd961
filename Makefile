# The project's commands. Every target first makes sure the system packages
# are there (scripts/setup is quick when they are).
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all setup configure build test run bench clean

all: build

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j2

STANDALONE = $(BUILD)/source/processor/Pumicelight_artefacts/$(CONFIG)/Standalone/Pumicelight
CONFIG ?= RelWithDebInfo

# The stand-alone window needs a display; without one, say so instead of crashing.
run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "No display here: render offline instead with $(BUILD)/tools/pumicelight-render --help"; \
	else \
		$(STANDALONE); \
	fi

bench: build
	@cmake --build $(BUILD) --target run_benchmarks

clean:
	@rm -rf $(BUILD)
