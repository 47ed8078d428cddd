# shellcheck shell=bash
# What the scripts share. Source it; it leaves the caller in the project's folder.

cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1

fail() {
    echo "${0##*/}: $*" >&2
    exit 1
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        command -v sudo >/dev/null || fail "this needs root, and sudo is not installed"
        sudo "$@"
    fi
}

# Installs those of the named packages, by default of packages.txt, that are missing.
install_packages() {
    local package packages=("$@") missing=()
    [ $# -gt 0 ] || read -r -d '' -a packages < <(sed 's/#.*//' scripts/packages.txt) || true
    for package in "${packages[@]}"; do
        [ "$(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null)" = installed ] || missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "Installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build PRESET [TARGET...]
build() {
    local preset=$1
    shift
    cmake --preset "$preset" --log-level=WARNING >/dev/null
    cmake --build --preset "$preset" ${1:+--target "$@"}
}
