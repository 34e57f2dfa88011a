# The README stage: git for its fresh clone.
TEST_PACKAGES="$TEST_PACKAGES git"
