#!/usr/bin/env bash
# Installs the Debian packages that building, running, testing and
# packaging need (every Build-Depends of debian/control is among them);
# with --bench also those only the benchmarks need (their peer programs).
# Skips what is installed; uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config make
  clang libclang-rt-14-dev
  libsdl2-dev libsdl2-mixer-dev libx11-dev
  libgl-dev libgl1-mesa-dri
  zlib1g-dev libjpeg-dev libjpeg62-turbo-dev
  libvorbis-dev libogg-dev
  libcurl4-openssl-dev
  # the score server: its HTTP front (Boost.Asio and Beast, with OpenSSL),
  # its tests' HTTP client, its databases (SQLite, and PostgreSQL's client
  # library), and the cluster its tests start
  libboost-dev libcpp-httplib-dev libssl-dev libsqlite3-dev libpq-dev postgresql
  # the digest of its pages' ETags
  libxxhash-dev
  # its JSON API
  nlohmann-json3-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  librsvg2-dev libcairo2-dev libpng-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool
  # EGL, for the autopilot's runs without a display (the package's autopkgtest)
  libegl1
  # pictures of a program's window taken from outside it (import, stream)
  imagemagick
  # the score server's tests: its pages' validator, a certificate for HTTPS
  tidy openssl
  # its pages in a real browser (Debian's Selenium is for /usr/bin/python3)
  # and the API's schema checker
  chromium chromium-driver python3-selenium python3-jsonschema
  # the validators of the installed files, and the package's tools
  desktop-file-utils appstream groff-base man-db systemd
  dpkg-dev debhelper fakeroot lintian autopkgtest git
)
# The benchmarks' peers: a real game measured beside ours (bench/peer), and
# the load generator of the score server's benchmarks (bench/server).
bench_packages=(
  chromium-bsu
  wrk
)
if [ "${1:-}" = "--bench" ]; then
  packages+=("${bench_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
