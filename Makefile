# Thin wrapper around CMake so that a fresh clone needs only `make run` or `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PRESET ?= default

# Recipes run in bash with pipefail, so a build piped through a filter still fails when it fails.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c

# A build without make's directory notes or the "Built target" line of every target that had
# nothing to do: a build with no work prints nothing.
QUIET_BUILD = -- --no-print-directory | sed -u '/^\[ *[0-9]*%\] Built target /d'

# $(call configure,PRESET,FOLDER): configures a preset's build folder, after making sure this user
# can write it (a `sudo make` leaves one owned by root).
configure = scripts/check-build-dir $(2) && cmake --preset $(1) >/dev/null

# $(call golden-game,RUNNER,WHAT): RUNNER (a headless runner's command) plays the 600 s game of seed
# GOLDEN_SEED, whose results line must be the pinned one.
GOLDEN := tests/content/GoldenGames.jsonl
GOLDEN_SEED := 7
define golden-game
dir=$$(mktemp -d) && \
  line=$$($(1) --bot --seconds 600 --seed $(GOLDEN_SEED) --data-dir $$dir 2>/dev/null); rm -rf $$dir; \
  if [ -n "$$line" ] && grep -qxF "$$line" $(GOLDEN); then \
    echo "$(2) 600 s game of seed $(GOLDEN_SEED) gives its golden line"; \
  else \
    echo "$(2) 600 s game of seed $(GOLDEN_SEED) differs from $(GOLDEN)"; \
    echo "  pinned: $$(grep -F '{"seed":$(GOLDEN_SEED),' $(GOLDEN))"; \
    echo "  now:    $$line"; \
    exit 1; \
  fi
endef

# $(call replayed-games,RUNNER,WHAT): RUNNER (a headless runner's command) plays each window game
# recorded in tests/replays again and must print the results line the window printed.
define replayed-games
for replay in tests/replays/*.replay; do \
  line=$$($(1) --replay $$replay 2>/dev/null); \
  if [ -n "$$line" ] && [ "$$line" = "$$(cat $${replay%.replay}.results)" ]; then \
    echo "$(2) replays $$replay to the results line the window printed"; \
  else \
    echo "$(2) replays $$replay differently from $${replay%.replay}.results"; \
    echo "  now: $$line"; \
    exit 1; \
  fi; \
done
endef

.PHONY: all deps configure build test check run bench release asan clang lint format format-check layers ci fuzz \
	clean arm64-deps arm64-build arm64-test web-deps web web-run web-test web-report

all: build

deps:
	@scripts/install-deps

configure: deps
	@$(call configure,$(PRESET),$(BUILD))

build: configure
	@cmake --build $(BUILD) -j $(JOBS) $(QUIET_BUILD)

# Every test.
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The everyday loop: every test but the ones labelled slow (the window tests that watch a 20 s game).
check: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600 --label-exclude slow

# Builds the game alone, its build lines on stderr (none when nothing changed), then starts it.
run: configure
	@cmake --build $(BUILD) --target wavetap -j $(JOBS) $(QUIET_BUILD) >&2
	@$(BUILD)/bin/wavetap $(ARGS)

bench: build
	@$(BUILD)/bin/wavetap_bench $(ARGS)

# The optimised build (-O3) a packager or a player after speed makes, with warnings as errors: the
# game, the headless runner and the benchmarks, and the headless runner's game must not change.
release: deps
	@$(call configure,release,build-release)
	@cmake --build build-release --target wavetap wavetap_headless wavetap_bench -j $(JOBS) $(QUIET_BUILD)
	@$(call golden-game,build-release/bin/wavetap_headless,release: the optimised headless runner's)

asan: deps
	@$(call configure,asan,build-asan)
	@cmake --build build-asan -j $(JOBS) $(QUIET_BUILD)
	@cd build-asan && ctest --output-on-failure -j $(JOBS) --timeout 900

# Everything, fuzz targets included, built by clang with warnings as errors.
clang:
	@scripts/install-deps clang
	@$(call configure,clang,build-clang)
	@cmake --build build-clang -j $(JOBS) $(QUIET_BUILD)

# clang-tidy's bug-prone and performance checks over engine/, game/, content/ and app/ (.clang-tidy),
# with the clang build's compile commands (configured, not built).
lint:
	@scripts/install-deps lint
	@$(call configure,clang,build-clang)
	@scripts/lint build-clang $(JOBS)

# Formats every C++ file with the repository's .clang-format; format-check only reports.
format:
	@scripts/install-deps format
	@scripts/check-format --fix

format-check:
	@scripts/install-deps format
	@scripts/check-format

# SDL stays in app/, and no layer includes one above it.
layers:
	@scripts/check-layers

# Everything CI checks (.ci/run).
ci:
	@.ci/run

fuzz:
	@scripts/install-deps clang
	@$(call configure,fuzz,build-fuzz)
	@cmake --build build-fuzz -j $(JOBS) $(QUIET_BUILD)

# ARM64, the phones' processor: a cross build with Debian's aarch64 toolchain whose tests and a
# 600 s seeded headless game run under qemu's user-mode emulation with the target's library root.
ARM64_BUILD := build-arm64
ARM64_ROOT := $(CURDIR)/$(ARM64_BUILD)/target-root
ARM64_RUN := qemu-aarch64 -L /usr/aarch64-linux-gnu

arm64-deps:
	@scripts/install-deps arm64

# The target's own GoogleTest, built once from Debian's source package with the cross compiler,
# and the header-only JSON library's package files, in a root of their own the build searches.
$(ARM64_ROOT)/.ready: | arm64-deps
	@cmake -S /usr/src/googletest -B $(ARM64_BUILD)/googletest --toolchain $(CURDIR)/cmake/aarch64-linux-gnu.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(ARM64_ROOT) -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
	@cmake --build $(ARM64_BUILD)/googletest -j $(JOBS)
	@cmake --install $(ARM64_BUILD)/googletest >/dev/null
	@mkdir -p $(ARM64_ROOT)/include $(ARM64_ROOT)/share/cmake
	@ln -sfn /usr/include/nlohmann $(ARM64_ROOT)/include/nlohmann
	@cp -r /usr/share/cmake/nlohmann_json $(ARM64_ROOT)/share/cmake/
	@touch $@

arm64-build: $(ARM64_ROOT)/.ready
	@$(call configure,arm64,$(ARM64_BUILD))
	@cmake --build $(ARM64_BUILD) -j $(JOBS) $(QUIET_BUILD)

arm64-test: arm64-build
	@cd $(ARM64_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 1800
	@$(call golden-game,$(ARM64_RUN) $(ARM64_BUILD)/bin/wavetap_headless,arm64-test: the ARM64 headless runner's)
	@$(call replayed-games,$(ARM64_RUN) $(ARM64_BUILD)/bin/wavetap_headless,arm64-test: the ARM64 headless runner)

# The browser build: the game as a web app for a phone (README, "On a phone"). Its libraries are
# built once from Debian's source packages and kept in ~/.cache/wavetap-web (scripts/build-web-libs);
# the page goes to build-web/dist.
WEB_BUILD := build-web
WEB_DIST := $(WEB_BUILD)/dist
HOST ?= 127.0.0.1
PORT ?= 8080
export NODE_PATH := /usr/share/nodejs

web-deps:
	@scripts/install-deps web

web: web-deps
	@libs=$$(scripts/build-web-libs $(WEB_BUILD) $(JOBS)) && \
	  emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DWAVETAP_WEB_LIBS=$$libs \
	    "-DCMAKE_CROSSCOMPILING_EMULATOR=node;--no-experimental-fetch" >/dev/null
	@cmake --build $(WEB_BUILD) -j $(JOBS) $(QUIET_BUILD)
	@$(call configure,$(PRESET),$(BUILD)) && cmake --build $(BUILD) --target wavetap_icon -j $(JOBS) $(QUIET_BUILD)
	@scripts/web-dist $(WEB_BUILD) $(BUILD)/bin/wavetap_icon

# Serves the page (HOST=0.0.0.0 for a phone on the same network).
web-run: web
	@node web/serve.mjs $(WEB_DIST) $(HOST) $(PORT)

# The golden games and unit tests in wasm under node, and the page in headless chromium as a phone.
web-test: web
	@scripts/web-test $(WEB_BUILD) $(JOBS)

# Sizes over the wire, the wasm game's speed against native, time to the first frame, frame rate.
web-report: web-test
	@cmake --build $(BUILD) --target wavetap_headless -j $(JOBS) $(QUIET_BUILD)
	@node web/test/report.mjs $(WEB_BUILD) $(BUILD)/bin/wavetap_headless $(WEB_BUILD)/npm/node_modules

clean:
	rm -rf $(BUILD) build-release build-asan build-clang build-fuzz $(ARM64_BUILD) $(WEB_BUILD)
