# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test deps build build-werror server sim bench loadgen loadgen-scenarios loadgen-compare test-server clean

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

# The relay under load: 2,500 rooms of 4 at three call rates, 20 s each (see server/PROTOCOL.md).
loadgen: build
	$(BUILD)/tools/loadgen/tollaro-loadgen --spawn $(BUILD)/server/tollaro-server --server-args "--threads 2" \
	  --rooms 2500 --size 4 --periods 1,0.25,0.125 --duration 20 --threads 8

# The join storm, matchmaking (both forms) and a mass departure on this build's server.
loadgen-scenarios: build
	$(BUILD)/tools/loadgen/tollaro-loadgen --scenario storm --spawn $(BUILD)/server/tollaro-server --server-args "--threads 4"
	$(BUILD)/tools/loadgen/tollaro-loadgen --scenario matchmake --join two-step --spawn $(BUILD)/server/tollaro-server --server-args "--threads 4"
	$(BUILD)/tools/loadgen/tollaro-loadgen --scenario matchmake --join atomic --spawn $(BUILD)/server/tollaro-server --server-args "--threads 4"
	$(BUILD)/tools/loadgen/tollaro-loadgen --scenario leave --rooms 2500 --leavers 2000 --duration 10 --spawn $(BUILD)/server/tollaro-server \
	  --server-args "--threads 4"

# The same scenarios, repeated, against another server binary side by side:
#   make loadgen-compare BASE=/tmp/main/build/server/tollaro-server
loadgen-compare: build
	@test -x "$(BASE)" || { echo "BASE=path to the tollaro-server to compare with"; exit 2; }
	python3 tools/loadgen/compare.py --loadgen $(BUILD)/tools/loadgen/tollaro-loadgen --baseline $(BASE) \
	  --candidate $(BUILD)/server/tollaro-server

test-server: build-werror
	ctest --test-dir $(BUILD) -R '^(server|net)$$' --output-on-failure

bench: build
	@for b in $(BUILD)/bench/bench_*; do $$b; done

clean:
	rm -rf $(BUILD)
