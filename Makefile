# Wraps the two README commands and the other builds.
#   make        build into build/ (pxdrv in build/bin, libraries in build/lib)
#   make run    the main job: print the bundled example with the built-in default model
#   make test   build and run every test, normally and under ASan + UBSan
#   make fuzz   build the libFuzzer targets with clang into build-fuzz/
#   make tsan   build and run the concurrency tests under ThreadSanitizer
#   make install   build for PREFIX (default /usr/local) and install under DESTDIR;
#                  the CUPS filter and driver program go to PREFIX/lib/cups unless
#                  CUPS_SERVER_BIN names CUPS's ServerBin
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
CMAKE_GENERATOR ?= Ninja
export CMAKE_GENERATOR

.PHONY: all build asan run test test-normal test-asan fuzz tsan bench install clean

all: build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPXDRV_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)

run: build
	scripts/main-job build

test-normal: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

test: test-normal test-asan

fuzz:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DPXDRV_FUZZ=ON -DPXDRV_TESTS=OFF -DPXDRV_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)

tsan:
	CC=clang CXX=clang++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPXDRV_TSAN=ON -DPXDRV_BENCH=OFF
	cmake --build build-tsan -j $(JOBS)
	ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -R concurrency

bench: build
	for b in build/bin/bench_*; do $$b; done

install:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  $(if $(CUPS_SERVER_BIN),-DCUPS_SERVER_BIN=$(CUPS_SERVER_BIN))
	cmake --build build -j $(JOBS)
	DESTDIR=$(DESTDIR) cmake --install build

clean:
	rm -rf build build-asan build-fuzz build-tsan
