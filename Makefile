# Vumo: the two commands a developer needs.
#   make test   install what is missing, build everything, run every test
#   make run    build and start the game on the sample data
# The variables below can be overridden on the command line.

BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE      ?= cmake
CTEST      ?= ctest

# Debian packages the build, the tests and the benchmarks need (one a line, # comments).
DEB_PACKAGES := $(shell grep -v '^[[:space:]]*\#' debian-packages.txt)

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all test run data deps configure build clean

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
	$(CMAKE) -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	$(CMAKE) --build $(BUILD_DIR)

test: deps
	$(MAKE) build
	$(CTEST) --test-dir $(BUILD_DIR) --output-on-failure

clean:
	rm -rf $(BUILD_DIR)
