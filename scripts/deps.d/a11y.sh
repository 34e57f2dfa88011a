# The accessibility test: a private session bus (dbus-run-session), the
# accessibility bus and its registry, and the Python bindings that read what
# a screen reader reads.
TEST_PACKAGES="$TEST_PACKAGES dbus-daemon at-spi2-core python3-pyatspi"
