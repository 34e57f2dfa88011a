# The reliability stages: clang with libFuzzer and the sanitizer runtimes for
# the fuzzing stage, llvm-symbolizer for readable sanitizer reports, and
# valgrind, with the C library's debugging symbols it relies on, for the
# memcheck stage.
TEST_PACKAGES="$TEST_PACKAGES clang libclang-rt-14-dev llvm valgrind libc6-dbg"
