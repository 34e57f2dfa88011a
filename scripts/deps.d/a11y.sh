# The accessibility tests: a private session bus (dbus-run-session), the
# accessibility bus and its registry, and the Python bindings that read what
# a screen reader reads; then the screen reader itself (Orca) with the speech
# server, the espeak-ng voice and the server's sound output plugins (its
# sound goes to the null device).
TEST_PACKAGES="$TEST_PACKAGES dbus-daemon at-spi2-core python3-pyatspi"
TEST_PACKAGES="$TEST_PACKAGES orca speech-dispatcher speech-dispatcher-espeak-ng speech-dispatcher-audio-plugins espeak-ng"
