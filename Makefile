# Vumo: the two commands a developer needs.
#   make test   install what is missing, build everything, run every test
#   make run    install what is missing, build and start the game on the sample data
# Also: make package (the .deb), make data (remake data/ and the icons), make fuzz, make test-web
# (the web build in a real browser).
# The variables below can be overridden on the command line.

BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE      ?= cmake
CTEST      ?= ctest
CPACK      ?= cpack
# Tests run side by side, one a processor (each test is one process, most of them single-threaded).
TEST_JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
# Extra options for configuring BUILD_DIR; `make test` adds -DVUMO_WERROR=ON.
CONFIGURE_FLAGS ?=

# The Release build of the game and its tools, made as a packager makes it: Debian's build
# flags (all hardening on), no tests and no benchmarks (so neither GoogleTest nor Google
# Benchmark is looked for).
RELEASE_DIR    ?= build-release
RELEASE_WERROR ?= OFF

# Hardening: a second build under ASan+UBSan, and the libFuzzer targets (clang).
ASAN_DIR        ?= build-asan
FUZZ_DIR        ?= build-fuzz
FUZZ_TIME       ?= 60
FUZZ_SMOKE_TIME ?= 5
FUZZ_OUT        ?= fuzz-out
# A ctest regex of tests to leave out of the sanitizer run (none by default; the real-window
# tests under Xvfb run too, with the leaks of system libraries suppressed in lsan.supp).
ASAN_EXCLUDE    ?=

# The browser's build (emscripten): configured and built in WEB_BUILD_DIR, the page installed
# into WEB_DIR, which `make serve-web` serves on 127.0.0.1:PORT.
WEB_BUILD_DIR ?= build-emscripten
WEB_DIR       ?= build-web
PORT          ?= 8000

# The browser tests: the web build in Debian's chromium against the native program.
CHROMIUM     ?= /usr/bin/chromium
WEB_TEST_OUT ?= $(BUILD_DIR)/browser-tests
# npm ci writes this file last: it is missing or older than the lock file when the tools are.
WEB_TEST_TOOLS := tests/web/node_modules/.package-lock.json

# Debian packages the build, the tests and the benchmarks need (one a line, # comments).
DEB_PACKAGES := $(shell grep -v '^[[:space:]]*\#' debian-packages.txt)

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all test run data pictures deps configure build clean test-asan test-fuzz-smoke fuzz \
        fuzz-build release package web serve-web test-web web-frame-time

all: build

deps:
	@missing=""; \
	for p in $(DEB_PACKAGES); do \
	    dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	    echo "Installing:$$missing"; \
	    $(SUDO) apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

configure:
	$(CMAKE) -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CONFIGURE_FLAGS)

build: configure
	$(CMAKE) --build $(BUILD_DIR)

# Installs what is missing, builds the game and the scene checker and starts the game in data/
# on the sample data; Escape quits. ARGS names another scene, e.g. make run ARGS=scene003.vum.
# The build links the film beside the program, where the intro looks for it.
run: deps
	$(MAKE) configure
	$(CMAKE) --build $(BUILD_DIR) --target vumo vumo-check
	cd data && $(abspath $(BUILD_DIR))/vumo $(ARGS)

# The game in the browser: WEB_DIR/index.html with vumo.js, vumo.wasm, the data files and the
# film (see README.md, "In the browser"), the fonts cut down by fonttools' pyftsubset and every
# file that compresses beside its .gz and .br. Debian's emscripten finds its optimiser's parser
# (acorn) only through NODE_PATH.
web: deps
	export NODE_PATH=/usr/share/nodejs; \
	emcmake $(CMAKE) -S . -B $(WEB_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CONFIGURE_FLAGS) && \
	$(CMAKE) --build $(WEB_BUILD_DIR) && \
	$(CMAKE) --install $(WEB_BUILD_DIR) --prefix $(abspath $(WEB_DIR))

# tools/web/serve.py sends the install's .br and .gz copies to a browser that takes them.
serve-web: web
	python3 tools/web/serve.py --directory $(WEB_DIR) --port $(PORT)

# Remakes everything in data/ with the generator: face library, puzzles (from the drawings in
# puzzles/), images and the film; and the game's icons in packaging/icons/, drawn by the renderer.
data: configure
	$(CMAKE) --build $(BUILD_DIR) --target vumo-datagen
	$(BUILD_DIR)/vumo-datagen --puzzles puzzles data
	$(BUILD_DIR)/vumo-datagen --icons --puzzles puzzles packaging/icons

# Remakes docs/screenshot.png and docs/solving.gif (a sample puzzle solved by the keys vumo-check
# finds), both shot headlessly by the game; the animation needs the ffmpeg CLI.
pictures: configure
	$(CMAKE) --build $(BUILD_DIR) --target vumo vumo-check
	tools/docs/make_pictures.sh $(BUILD_DIR) docs

# Warnings are errors in every build made here: the test tree, the Release tree (which must stay
# warning-free with Debian's build flags), the sanitizer and the fuzz trees.
test: deps
	$(MAKE) build CONFIGURE_FLAGS=-DVUMO_WERROR=ON
	$(CTEST) --test-dir $(BUILD_DIR) --output-on-failure -j$(TEST_JOBS)
	@if [ -x $(CHROMIUM) ]; then $(MAKE) test-web; \
	else echo "$(CHROMIUM) is not installed: the browser tests are skipped"; fi
	$(MAKE) release RELEASE_WERROR=ON
	$(MAKE) test-asan
	$(MAKE) test-fuzz-smoke

# The test tooling (puppeteer-core, pngjs), exactly as the lock file has it; no browser download.
$(WEB_TEST_TOOLS): tests/web/package.json tests/web/package-lock.json
	cd tests/web && npm ci --ignore-scripts --no-audit --no-fund
	touch $@

# The page in headless chromium: each case's canvas after real key presses, pixel for pixel
# against the native program's headless shots after the same keys; a failing step leaves the
# pictures and their difference in WEB_TEST_OUT.
test-web: $(WEB_TEST_TOOLS)
	$(MAKE) configure
	$(CMAKE) --build $(BUILD_DIR) --target vumo vumo-check
	$(MAKE) web
	CHROMIUM=$(CHROMIUM) node tests/web/browser_test.mjs --web $(WEB_DIR) --native $(BUILD_DIR) \
	    --data data --out $(WEB_TEST_OUT)

# The README's frame-time figure: the browser's median frame on the largest campaign puzzle next
# to the native benchmark's.
web-frame-time: $(WEB_TEST_TOOLS)
	$(MAKE) configure
	$(CMAKE) --build $(BUILD_DIR) --target vumo vumo-bench
	$(MAKE) web
	CHROMIUM=$(CHROMIUM) node tests/web/browser_test.mjs --frame-time --web $(WEB_DIR) \
	    --native $(BUILD_DIR) --data data --out $(WEB_TEST_OUT)

release:
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	CFLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	$(CMAKE) -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DVUMO_WERROR=$(RELEASE_WERROR) -DVUMO_BUILD_TESTS=OFF -DVUMO_BUILD_BENCH=OFF \
	    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
	$(CMAKE) --build $(RELEASE_DIR)

# The Debian package of the Release build: $(RELEASE_DIR)/vumo_<version>_<arch>.deb.
package: deps
	$(MAKE) release
	cd $(RELEASE_DIR) && $(CPACK)

# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	$(CMAKE) -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVUMO_SANITIZE=ON \
	    -DVUMO_WERROR=ON
	$(CMAKE) --build $(ASAN_DIR)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/hardening/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	$(CTEST) --test-dir $(ASAN_DIR) --output-on-failure -j$(TEST_JOBS) $(if $(ASAN_EXCLUDE),-E '$(ASAN_EXCLUDE)')

fuzz-build:
	$(CMAKE) -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVUMO_FUZZ=ON -DVUMO_WERROR=ON \
	    -DVUMO_FUZZ_SMOKE_SECONDS=$(FUZZ_SMOKE_TIME)
	$(CMAKE) --build $(FUZZ_DIR) --target vumo-fuzz

# Every fuzz target for a few seconds on its seed corpus.
test-fuzz-smoke: fuzz-build
	$(CTEST) --test-dir $(FUZZ_DIR) --output-on-failure -j$(TEST_JOBS) -L fuzz

# Every fuzz target for FUZZ_TIME seconds; what it learns stays in FUZZ_OUT/<target>/, and a
# finding is written there as crash-*, leak-*, timeout-* or oom-*.
fuzz: deps fuzz-build
	@status=0; \
	for bin in $(FUZZ_DIR)/fuzz-*; do \
	    [ -x "$$bin" ] || continue; \
	    name=$${bin##*/fuzz-}; \
	    mkdir -p $(FUZZ_OUT)/$$name; \
	    echo "== fuzz-$$name for $(FUZZ_TIME) s"; \
	    "$$bin" -max_total_time=$(FUZZ_TIME) -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
	        -artifact_prefix=$(FUZZ_OUT)/$$name/ $(FUZZ_OUT)/$$name fuzz/corpus/$$name \
	        || { echo "fuzz-$$name: finding in $(FUZZ_OUT)/$$name/"; status=1; }; \
	done; \
	exit $$status

clean:
	rm -rf $(BUILD_DIR) $(RELEASE_DIR) $(WEB_BUILD_DIR) $(WEB_DIR)
