# Installs the Debian packages named in the arguments that are missing. Sourced by run and test.
install_missing() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-charts-dev libzip-dev libqt6opengl6-dev libgl-dev libglx-dev fonts-dejavu-core)
# What ./scripts/package needs besides the build: dpkg-shlibdeps and the file type check of CPack.
PACKAGE_PACKAGES=(dpkg-dev file)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev sqlite3 xvfb xauth xdotool xclip x11-utils openbox strace
    desktop-file-utils appstream clang libclang-rt-14-dev tzdata "${PACKAGE_PACKAGES[@]}")
