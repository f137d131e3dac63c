# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test deps build build-werror server sim bench clean

deps:
	@scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

build-werror: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTOLLARO_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD)

test: build-werror
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sim: build
	$(BUILD)/tools/tollaro-sim --mode pass-and-play --seats 4 --matches 1

server: build
	$(BUILD)/server/tollaro-server

bench: build
	@for b in $(BUILD)/bench/bench_*; do $$b; done

clean:
	rm -rf $(BUILD)
