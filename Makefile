# Two commands: `make run` and `make test`. Both install what is missing,
# build into build/ and build the fonts and dictionaries beside the programs.
# `make bench` runs the benchmarks against their peers.
# `make install` installs the build under PREFIX (DESTDIR honoured) and
# `make deb` packs it as build/deb/kvcga_VERSION_ARCH.deb.
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
SAMPLE := data/sample.txt
PREFIX ?= /usr/local

.PHONY: run test deps build asan bench install deb

run: build
	./tools/run-editor.sh $(BUILD)/KVCGA $(SAMPLE)

test: build asan
	cd $(BUILD) && ctest -j$(JOBS) --output-on-failure --timeout 300
	cd $(ASAN_BUILD) && ctest -j$(JOBS) --output-on-failure --timeout 600

deps:
	@./tools/install-deps.sh packages.txt

# Every benchmark, with the peers it measures against (bench/packages.txt),
# and one table of ratios; see bench/README.md.
bench: build
	@./tools/install-deps.sh bench/packages.txt
	@python3 bench/run_bench.py --build $(BUILD) $(BENCH_ARGS)

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build $(BUILD) -j$(JOBS) -- --no-print-directory

asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON > /dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS) -- --no-print-directory

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

deb: build
	@mkdir -p $(BUILD)/deb && cd $(BUILD) && cpack --config CPackConfig.cmake > deb/cpack.log 2>&1 || { cat deb/cpack.log; exit 1; }
	@ls $(BUILD)/deb/*.deb
