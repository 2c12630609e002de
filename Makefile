# make run   - install what is missing, build, start the game
# make test  - install what is missing, build, run every test (and the sanitizer build of ron/ and world/)
# make bench - build and run the benchmarks in bench/
# make fuzz  - build the fuzzers with clang and run each for FUZZ_SECONDS
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 600
CMAKE_FLAGS ?=

.PHONY: all setup build run test test-asan bench fuzz clean

all: build

setup:
	@scripts/setup

build/build.ninja:
	cmake -S . -B build -G Ninja $(CMAKE_FLAGS)

build: setup build/build.ninja
	cmake --build build -j $(JOBS)

run: build
	./build/brennic-game $(ARGS)

build-asan/build.ninja:
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRENNIC_SANITIZE=ON -DBRENNIC_ONLY_WORLD=ON

test-asan: setup build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-asan

build-bench/build.ninja:
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRENNIC_BENCH=ON

bench: setup build-bench/build.ninja
	cmake --build build-bench -j $(JOBS)
	@set -e; for b in build-bench/bench/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; BRENNIC_ASSET_ROOT=$(CURDIR) "$$b"; done

build-fuzz/build.ninja:
	CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

fuzz: setup build-fuzz/build.ninja
	cmake --build build-fuzz -j $(JOBS)
	@set -e; for f in build-fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; echo "== $$f"; mkdir -p build-fuzz/corpus/$$(basename $$f); \
	  "$$f" -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus/$$(basename $$f) fuzz/seeds/$$(basename $$f); done

clean:
	rm -rf build build-asan build-bench build-fuzz
