# Debian packages the build, the program and the tests need; sourced by scripts/run and scripts/test.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgsf-1-dev libexiv2-dev)
RUN_PACKAGES=(qt6-translations-l10n libqt6widgets6 fonts-dejavu-core libexiv2-27)
TEST_PACKAGES=(gnumeric chromium nodejs qt6-translations-l10n fonts-dejavu-core
  desktop-file-utils appstream man-db dpkg-dev libimage-exiftool-perl
  xvfb openbox x11-utils)
SCREENSHOT_PACKAGES=(xvfb openbox xdotool imagemagick chromium)
BENCH_PACKAGES=(hugo gnumeric time)

need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
