# One-command set-up for a fresh Debian machine: `make run` and `make test`
# install whatever is missing, build, and then start the board or run every
# test suite.

BUILD_DIR   ?= build
BUILD_TYPE  ?= RelWithDebInfo
SUDO        := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Debian packages the project needs to build, test and run (Chromium drives
# the board's browser tests and is the baseline of the benchmarks; dpkg-dev
# and file let CPack work out the package's dependencies; the validators, xwd
# and xprop check the package and its window; openssl makes the certificate
# of the host tests' stand-in for the school data service; sqlite3 reads what
# the web view keeps in local storage after a host has ended).
APT_PACKAGES := build-essential cmake pkg-config \
	libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev nlohmann-json3-dev libgtest-dev \
	xvfb xauth x11-utils x11-apps xdotool openbox dbus dbus-x11 fonts-noto-cjk fonts-noto-color-emoji \
	chromium dpkg-dev file desktop-file-utils appstream openssl sqlite3
# Only installed when no Node.js is on the machine yet.
NODE_PACKAGES := nodejs npm

# Where `make install` puts the program, its menu entry and icons; DESTDIR,
# when given, is put in front of it (staged installs).
PREFIX      ?= /usr/local

.PHONY: all deps apt-deps node-deps build test typecheck run install package bench screenshots clean

all: build

deps: apt-deps node-deps

apt-deps:
	@missing=""; \
	for p in $(APT_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || missing="$$missing $(NODE_PACKAGES)"; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

node-deps: apt-deps
	@if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then \
	  npm ci --no-audit --no-fund; \
	fi

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=ON
	cmake --build $(BUILD_DIR) -j$$(nproc)

# Test files CTest runs side by side: one per processor (most of them keep
# more than one busy).
TEST_JOBS   ?= $(shell nproc)

# Every suite runs once: a test that fails is a fault to find, never retried.
# The slowest test files are listed at the end, failed or not.
test: build
	@status=0; \
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(TEST_JOBS) \
	  --output-junit $(abspath $(BUILD_DIR))/test-report.xml || status=$$?; \
	node tools/slowest_tests.js $(BUILD_DIR)/test-report.xml; \
	exit $$status

# The board's scripts checked by TypeScript's compiler in JavaScript mode
# (tsconfig.json); make test runs it too, with the import-cycle check.
typecheck: node-deps
	node node_modules/typescript/bin/tsc --noEmit -p tsconfig.json

run: build
	./$(BUILD_DIR)/bin/dasompan

# Installed stripped: a teacher's computer needs no debugging symbols.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

# The Debian package, $(BUILD_DIR)/dasompan_1.0.0_amd64.deb, installed under
# /usr (`sudo apt install ./dasompan_1.0.0_amd64.deb`).
package: build
	cd $(BUILD_DIR) && cpack -G DEB

bench: build
	cmake --build $(BUILD_DIR) --target dasompan_bench_save -j$$(nproc)
	bench/run.sh $(BUILD_DIR)

# Pictures of a board with every widget type, in Chromium and in the host
# window, written to $(BUILD_DIR)/screenshots/ for a person to look at.
screenshots: build
	tools/screenshots.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
