# Debian packages the project needs, and a helper that installs the missing
# ones. Sourced by the other scripts; scripts/deps.d/*.sh add the packages of
# further test stages to TEST_PACKAGES.

BUILD_PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev libsodium-dev libgtest-dev libbenchmark-dev libxcb1-dev fonts-liberation"
RUN_PACKAGES="xvfb xauth openbox"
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
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
