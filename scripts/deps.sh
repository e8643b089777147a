# Debian packages the build, the program and the tests need; sourced by scripts/run and scripts/test.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgsf-1-dev libexiv2-dev
  libcurl4-openssl-dev qtkeychain-qt6-dev)
RUN_PACKAGES=(qt6-translations-l10n libqt6widgets6 fonts-dejavu-core libexiv2-27 libcurl4 libqt6keychain1)
# The publishing tests start their own FTP, FTPS (pyftpdlib, a certificate made with python3-openssl
# and checked against openssl) and SFTP (OpenSSH) servers on the loopback address; the fault
# tests run under strace; the reader's fuzz target needs clang and its runtime; saved workbooks
# are read back by Gnumeric and by LibreOffice Calc (without its desktop parts).
TEST_PACKAGES=(gnumeric libreoffice-calc-nogui strace chromium nodejs qt6-translations-l10n fonts-dejavu-core
  desktop-file-utils appstream man-db dpkg-dev libimage-exiftool-perl
  python3 python3-pyftpdlib python3-openssl openssl openssh-server openssh-client
  clang libclang-rt-14-dev xvfb openbox x11-utils)
SCREENSHOT_PACKAGES=(xvfb openbox xdotool imagemagick chromium)
# bench/bench_table.sh and bench/bench_publish.sh measure against these.
BENCH_PACKAGES=(hugo gnumeric time rclone lftp bc)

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
