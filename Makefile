# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test deps build build-werror server cluster sim bench bench-startup loadgen loadgen-scenarios loadgen-compare abuse backendload test-server test-sanitize fuzz fuzz-merge clean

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

# Redis, PostgreSQL and three nodes sharing the room directory, on loopback (README, "A cluster").
cluster: build
	@scripts/cluster.sh $(BUILD)

# The game's start-up beside the smallest Qt Quick window, on one Xvfb display and renderer: time
# to the first frame and RSS there, for a first start (no caches) and a later one, medians of RUNS.
# BASE= adds another build's game for comparison: make bench-startup BASE=/tmp/main/build/app/tollaro
RUNS ?= 7
bench-startup: build
	cmake --build $(BUILD) --target tollaro_minimal_window -j $(JOBS)
	python3 bench/startup.py --minimal $(BUILD)/app/tollaro_minimal_window $(if $(BASE),--app base=$(BASE)) \
	  --app this=$(BUILD)/app/tollaro --runs $(RUNS)

# The relay under load: 2,500 rooms of 4 at three call rates, 20 s each (see server/PROTOCOL.md).
loadgen: build
	$(BUILD)/tools/loadgen/tollaro-loadgen --spawn $(BUILD)/server/tollaro-server --server-args "--threads 2" \
	  --rooms 2500 --size 4 --periods 1,0.25,0.125 --duration 20 --threads 8

# The backend with 1,000,000 accounts on SQLite, then on a PostgreSQL server of its own (see
# server/BACKEND.md). The SQLite file is kept for later runs.
backendload: build
	$(BUILD)/tools/backendload/tollaro-backendload --spawn $(BUILD)/server/tollaro-server \
	  --db sqlite:$(BUILD)/backendload.sqlite --accounts 1000000
	$(BUILD)/tools/backendload/tollaro-backendload --spawn $(BUILD)/server/tollaro-server --postgres --accounts 1000000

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

# Hostile clients against this build's server for ABUSE_SECONDS, from loopback: malformed requests
# and frames, floods, slow readers, stalled, dribbling and half-closed connections, a swarm from one
# address; how the server ended each kind.
ABUSE_SECONDS ?= 30
abuse: build
	python3 tools/loadgen/abuse.py --spawn $(BUILD)/server/tollaro-server --server-args "--threads 4" --duration $(ABUSE_SECONDS)

test-server: build-werror
	ctest --test-dir $(BUILD) -R '^(server|net|backend)$$' --output-on-failure

# Every suite under ASan+UBSan (any undefined behaviour fails), then the relay and its clients under
# TSan; presets asan and tsan, build folders build-asan and build-tsan.
test-sanitize:
	@scripts/deps.sh sanitize
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan

# Each parser's libFuzzer target for FUZZ_SECONDS, all at once (preset fuzz, clang, build-fuzz);
# FUZZ_TARGETS picks some (json room_codec board deck saved_match server_frames server_messages).
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?=
fuzz:
	@scripts/deps.sh fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Minimises what `make fuzz` found into the committed corpora under tests/fuzz/corpus.
fuzz-merge:
	tests/fuzz/run.sh --merge build-fuzz $(FUZZ_TARGETS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do $$b; done

clean:
	rm -rf $(BUILD)
