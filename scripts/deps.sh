#!/usr/bin/env bash
# Installs the Debian packages from scripts/packages.txt that are missing.
# Sourced by run.sh, test.sh and bench/run.sh so the list lives in one place.
zk_install_deps() {
    local here list missing=() pkg
    here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
    list="$here/packages.txt"
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done < "$list"
    [[ ${#missing[@]} -eq 0 ]] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# clang and libFuzzer's runtime for the fuzz targets (fuzz/run.sh, .ci/run).
zk_install_fuzz_deps() {
    local need=()
    command -v clang++ >/dev/null 2>&1 || need+=(clang)
    compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null || need+=(libclang-rt-14-dev)
    [[ ${#need[@]} -eq 0 ]] && return 0
    echo "Installing missing packages: ${need[*]}"
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
}

zk_cmake_launcher_args() {
    if command -v ccache >/dev/null 2>&1; then
        echo "-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    fi
}
