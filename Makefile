# Set-up, build and checks; see docs/building.md.
BUILD ?= build
WERROR ?= OFF
CMAKE_FLAGS ?=

WIN_BUILD ?= build-win
RELEASE_BUILD ?= build-release

FUZZ_SECONDS ?= 60

# The version in the names of the release archives.
VERSION := $(shell sed -n '/^project/s/.* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

.PHONY: all deps configure build demo test release test-release bench windows test-windows fuzz test-sanitize format format-check clean

all: build

# The Debian packages, and libharu built from Debian's source package into
# $(BUILD)/deps (scripts/libharu.sh; skipped once built).
deps:
	@bash scripts/install-deps.sh
	@bash scripts/libharu.sh $(BUILD)/deps

configure:
	@bash scripts/libharu.sh $(BUILD)/deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXML2GDT_WERROR=$(WERROR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j 2

demo: deps
	@$(MAKE) --no-print-directory build
	@bash scripts/demo.sh $(BUILD)/xml2gdt examples

test: deps
	@$(MAKE) --no-print-directory build
	ctest --test-dir $(BUILD) --output-on-failure

# The Linux program linked statically but for the C library, and its tarball.
release:
	@bash scripts/release-deps.sh $(RELEASE_BUILD)/deps
	cmake -S . -B $(RELEASE_BUILD) -C cmake/linux-release.cmake -DXML2GDT_WERROR=$(WERROR) \
	  -Dtinyxml2_DIR=$(CURDIR)/$(RELEASE_BUILD)/deps/prefix/lib/cmake/tinyxml2
	cmake --build $(RELEASE_BUILD) -j 2
	cd $(RELEASE_BUILD) && cpack -G TGZ

# The release program: its libraries, its tarball and the sample in it, the
# same conversions as the development build, and every end-to-end suite.
RELEASE_SUITES = e2e faults tools standard_record handoff setup watch report sweep concurrency

test-release: deps release
	@$(MAKE) --no-print-directory build
	bash tests/release.sh $(RELEASE_BUILD)/xml2gdt $(BUILD)/xml2gdt
	bash tests/package.sh $(RELEASE_BUILD)/xml2gdt-$(VERSION)-linux-x64.tar.gz $(BUILD)/xml2gdt
	@set -e; for suite in $(RELEASE_SUITES); do \
	  echo "== tests/$$suite.sh on the release program"; \
	  bash tests/$$suite.sh $(RELEASE_BUILD)/xml2gdt; \
	done

# Speed figures of the release program (hyperfine) against a static durable
# copy, where its time goes, its flushes, and its resident mode; not part of CI.
bench: release
	@bash scripts/bench.sh $(RELEASE_BUILD)/xml2gdt $(wildcard $(BUILD)/xml2gdt)

# The Windows program, cross-built here with mingw-w64, and its release zip.
windows:
	@bash scripts/win-deps.sh $(WIN_BUILD)/deps
	cmake -S . -B $(WIN_BUILD) -DCMAKE_BUILD_TYPE=Release -DXML2GDT_WERROR=$(WERROR) \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_PREFIX_PATH=$(CURDIR)/$(WIN_BUILD)/deps/prefix
	cmake --build $(WIN_BUILD) -j 2
	cd $(WIN_BUILD) && cpack -G ZIP

# The whole suite under wine, the same inputs through both programs, and the
# zip unpacked: the sample in it checked and converted.
test-windows: windows
	@$(MAKE) --no-print-directory build
	ctest --test-dir $(WIN_BUILD) --output-on-failure
	bash tests/same_result.sh $(BUILD)/xml2gdt $(WIN_BUILD)/xml2gdt.exe
	bash tests/package.sh $(WIN_BUILD)/xml2gdt-$(VERSION)-windows-x64.zip $(BUILD)/xml2gdt

# Each fuzz target for FUZZ_SECONDS seconds.
fuzz:
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	@bash scripts/sanitize.sh

# The C++ sources, formatted by .clang-format (Debian's clang-format).
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null || find app gdt measure platform tests fuzz -name '*.cpp' -o -name '*.h')

format:
	@bash scripts/install-deps.sh clang-format
	clang-format -i $(SOURCES)

# Fails, naming the files, when a source is not formatted.
format-check:
	@bash scripts/install-deps.sh clang-format
	clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf $(BUILD) $(WIN_BUILD) $(RELEASE_BUILD) build-fuzz build-sanitize build-deps
