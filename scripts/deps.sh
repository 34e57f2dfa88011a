# Debian packages the project needs, and a helper that installs the missing
# ones. Sourced by the other scripts; scripts/deps.d/*.sh add the packages of
# further test stages to TEST_PACKAGES.

BUILD_PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev libsodium-dev libgtest-dev libbenchmark-dev libxcb1-dev libxcb-xtest0-dev fonts-liberation"
TEST_PACKAGES="xvfb xauth openbox xdotool x11-utils"
for extra in "$(dirname "${BASH_SOURCE[0]}")"/deps.d/*.sh; do
  [ -e "$extra" ] && . "$extra"
done

ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  # sudo drops the caller's environment, so the setting goes through env;
  # another package manager holding the dpkg lock is waited for (up to five
  # minutes) rather than failing the whole run.
  local as_root=(env DEBIAN_FRONTEND=noninteractive)
  [ "$(id -u)" -eq 0 ] || as_root=(sudo "${as_root[@]}")
  local wait_for_lock=(-o DPkg::Lock::Timeout=300)
  "${as_root[@]}" apt-get "${wait_for_lock[@]}" update -qq
  "${as_root[@]}" apt-get "${wait_for_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}
