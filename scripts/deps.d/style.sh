# The style stage: clang-format and clang-tidy of Debian 12's clang 14, the
# versions .clang-format and .clang-tidy are written for.
TEST_PACKAGES="$TEST_PACKAGES clang-format-14 clang-tidy-14"
