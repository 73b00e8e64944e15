#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   0. the include rules of layers.txt (scripts/check-layers.py), and the
#      translations as translators' tools check them: po/zeltacrypt.pot up to
#      date, every catalogue through msgfmt --check, accelerators unique in the
#      main window, the messages each language lacks listed
#      (scripts/update-pot.py --check, scripts/check-po.py);
#   1. the whole project (window included) with ctest, then the hardening of
#      both installed programs (scripts/check-hardening.sh), then its two Debian
#      packages, checked by lintian, dpkg-deb, desktop-file-validate, appstreamcli,
#      xmllint and update-mime-database;
#   2. the Qt-free core again under AddressSanitizer + UndefinedBehaviorSanitizer;
#   3. the pipeline's and the jobs' tests under ThreadSanitizer;
#   4. each fuzz target for a short bounded time, then again in the fast build
#      (UndefinedBehaviorSanitizer alone) with what it kept replayed under both;
#   5. the round trip over 4 GiB through the command line (ctest label "large").
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== include rules (layers.txt)"
scripts/check-layers.py

echo "== translations (po/)"
scripts/update-pot.py --check
scripts/check-po.py

echo "== build and test (build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTA_BUILD_BENCH=OFF -DZELTA_BUILD_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" -LE large

echo "== hardening of the installed programs (build/)"
scripts/check-hardening.sh build

echo "== Debian packages (build/)"
rm -f build/zeltacrypt_*.deb build/zeltacrypt-cli_*.deb
cmake --build build --target package
dist/check-package.sh build/zeltacrypt-cli_*.deb build/zeltacrypt_*.deb

echo "== core under ASan + UBSan (build-asan/)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELTA_BUILD_UI=OFF \
      -DZELTA_BUILD_BENCH=OFF -DZELTA_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/support/leaks.supp" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== jobs under ThreadSanitizer (build-tsan/)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTA_TSAN=ON -DZELTA_BUILD_UI=OFF \
      -DZELTA_BUILD_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target zelta_pipeline_tests zelta_jobs_tests zelta_robustness_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/zelta_pipeline_tests --gtest_brief=1
TSAN_OPTIONS=halt_on_error=1 build-tsan/zelta_jobs_tests --gtest_brief=1
TSAN_OPTIONS=halt_on_error=1 build-tsan/zelta_robustness_tests --gtest_brief=1

echo "== fuzz targets, 20 s each (build-fuzz/)"
ZELTA_JOBS="$jobs" fuzz/run.sh 20

echo "== fuzz targets without AddressSanitizer, 5 s each (build-fuzz-fast/), then replayed with it"
ZELTA_JOBS="$jobs" fuzz/run.sh --fast 5

echo "== round trip over 4 GiB (about 3 minutes; skipped when the disk is short)"
ctest --test-dir build --output-on-failure -L large

echo "all test stages passed"
