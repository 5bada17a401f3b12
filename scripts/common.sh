# Shared by the set-up scripts: installs what a fresh Debian 12 machine lacks and builds.
set -euo pipefail

WEM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WEM_BUILD=${WEM_BUILD:-$WEM_ROOT/build}

WEM_PACKAGES=(
  cmake ninja-build g++ ccache
  qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev libqt5svg5-dev qtmultimedia5-dev libqt5multimedia5-plugins
  qtscript5-dev libqt5webkit5-dev libqcustomplot-dev libqt5sql5-ibase
  firebird3.0-server firebird-dev firebird3.0-utils
  xvfb xauth openbox xserver-xephyr libbenchmark-dev poppler-utils libx11-dev
  qttranslations5-l10n
  locales
)

wem_install() {
  local missing=()
  for p in "${WEM_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The build of the scripts and CI: optimised with debug information; the library compiled
# sixteen sources to a translation unit; no precompiled header (loading one costs more
# than the parsing it saves); the gold linker (binutils), faster than the default one.
# Debug information is kept to line tables (-g1): backtraces still name file and line,
# and compiling takes a fifth less than with full information.
wem_build() {
  cmake -S "$WEM_ROOT" -B "$WEM_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=gold
  cmake --build "$WEM_BUILD" -j "$(nproc)"
}
