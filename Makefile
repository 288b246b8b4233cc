# The two commands of the README: `make run [FILE=...]` and `make test`.
BUILD  ?= build
FILE   ?= examples/demo.vcd
JOBS   ?= $(shell nproc)

.PHONY: run test build configure clean

run:
	@scripts/setup.sh run
	@$(MAKE) --no-print-directory build
	@scripts/run.sh "$(BUILD)" "$(FILE)"

test:
	@scripts/setup.sh test
	@$(MAKE) --no-print-directory build
	@scripts/test.sh "$(BUILD)"

configure:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD)
