# Set-up and everyday commands. Everything builds into build/.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=
# Where `make install` puts the game, and the staging folder in front of it.
PREFIX  ?= /usr/local
DESTDIR ?=

.PHONY: all deps bench-deps configure build run server test bench install uninstall deb deb-check clean

all: build

deps:
	@scripts/install-deps.sh

# What building needs, and the benchmarks' peer programs.
bench-deps:
	@scripts/install-deps.sh --bench

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/bin && ./tovmira

# The score server on 127.0.0.1:8080, with its store in the user's data
# folder (tovmira-server(6)); Ctrl-C stops it.
server: build
	$(BUILD)/bin/tovmira-server

test: build
	@JOBS=$(JOBS) scripts/run-tests.sh $(BUILD)

# Benchmarks are measured on an optimised build of their own.
bench: bench-deps
	@cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)/release -j $(JOBS)
	@scripts/run-benchmarks.sh $(BUILD)/release

# The game, its data, desktop entry, AppStream data, icons and manual pages
# (cmake/TovInstall.cmake); uninstall removes exactly what that installation
# at the same DESTDIR and PREFIX made.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@DESTDIR="$(DESTDIR)" cmake -DTOV_RECORD_FOLDER="$(abspath $(BUILD))/installs" -DTOV_PREFIX="$(PREFIX)" \
	  -P cmake/TovUninstall.cmake

# The Debian package, built by dpkg-buildpackage from a copy of the tree in
# $(BUILD)/deb, where the .deb lands (DEB_BUILD_OPTIONS=nocheck skips its tests).
deb: deps
	@scripts/build-deb.sh $(BUILD)/deb $(JOBS)

# The packages (the game and tovmira-server), then lintian on them (errors
# and warnings fail, the rest is listed), then the game's autopkgtest
# (debian/tests) with the null runner: the package is installed on this
# machine for the tests and purged after them (scripts/autopkgtest-deb.sh).
deb-check: deb
	@lintian --fail-on error,warning --display-info --pedantic \
	  $(BUILD)/deb/tovmira_*.changes
	@scripts/autopkgtest-deb.sh $(BUILD)/deb

clean:
	rm -rf $(BUILD)
