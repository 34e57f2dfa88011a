# The window-manager stage: the window tests again under the window manager
# of each desktop Debian ships (scripts/window-managers.sh lists them).
. "$(dirname "${BASH_SOURCE[0]}")/../window-managers.sh"
for wm in $TARN_WINDOW_MANAGERS; do
  TEST_PACKAGES="$TEST_PACKAGES $(window_manager_packages "$wm")"
done
