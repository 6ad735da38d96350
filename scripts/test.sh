#!/usr/bin/env bash
# Builds and runs every test: once in an ordinary build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then the tests of the
# code that runs threads once more under ThreadSanitizer. Installs first what the
# tests use and the machine lacks (Debian packages, the browser test's npm
# packages), so that no test has a reason to skip: a test whose tool is
# missing fails. The corpus tests read testdata/corpus, and the shared
# corpus too when it lies beside the repository (../shared/corpus).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh            # the -dev packages the build needs
scripts/install_test_tools.sh      # the tools of the fault sweeps, the terminal, shell and doc tests
scripts/install_browser_tools.sh   # chromium, node, java and the npm packages of the browser test
if [[ -z ${QH_CORPUS_DIR:-} && -d ../shared/corpus ]]; then
  QH_CORPUS_DIR=$(cd ../shared/corpus && pwd)
  export QH_CORPUS_DIR
fi
jobs=$(nproc)
# Many tests wait on other processes (tmux, strace, the browser): a few more
# of them than there are processors keep the processors busy.
test_jobs=$((jobs < 4 ? 4 : jobs))

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DQH_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$test_jobs"
}

echo "== ordinary build"
run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== sanitizer build (address, undefined)"
run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DQH_SANITIZE=ON
echo "== thread sanitizer (the tests of the code that runs threads)"
threaded=(support_test platform_test platform_folders_test compiler_parallel_test reading_test
          exporter_test browser_test qhelp_test html_command_test qhelp_edit_test)
cmake -S . -B build/tsan -DQH_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQH_SANITIZE_THREAD=ON >/dev/null
cmake --build build/tsan -j"$jobs" --target "${threaded[@]}"
for test in "${threaded[@]}"; do
  binary=$(find build/tsan -name "$test" -type f -perm -u+x | head -1)
  [[ -n $binary ]] || { echo "error: $test was not built" >&2; exit 1; }
  TSAN_OPTIONS=halt_on_error=1 "$binary" --gtest_brief=1
done
