# The benchmarks' outside timer presses keys through XTEST; valgrind gives
# the instruction counts of docs/performance.md.
TEST_PACKAGES="$TEST_PACKAGES libxcb-xtest0-dev valgrind"
