# Set-up and everyday commands. Everything builds into build/.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps bench-deps configure build run test bench clean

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

test: build
	@scripts/run-tests.sh $(BUILD)

# Benchmarks are measured on an optimised build of their own.
bench: bench-deps
	@cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)/release -j $(JOBS)
	@scripts/run-benchmarks.sh $(BUILD)/release

clean:
	rm -rf $(BUILD)
