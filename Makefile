# Set-up and everyday commands. Each target installs missing Debian packages first.
JOBS ?= $(shell nproc)

.PHONY: deps build test run bench asan clean

deps:
	bash scripts/deps.sh

build: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

# Every test in its own process, with a private TMPDIR that must stay empty.
test: build
	JOBS=$(JOBS) bash scripts/run-tests.sh

# The optimized program in its own folder, without the tests: what users run.
run: deps
	cmake --preset run
	cmake --build --preset run -j $(JOBS)
	./build-run/nork

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target nork-bench
	./build-release/bench/nork-bench

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build build-run build-release build-asan
