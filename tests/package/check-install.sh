#!/usr/bin/env bash
# What a store installs: `cmake --install` lays out the program folder and nothing else, and the Debian
# package puts that folder under /opt/consulta-scpc with its dependencies and no script run at install.
#   check-install.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/pasta" >/dev/null
expected=$'ConsultaSCPC\nConsultaSCPC.bin\nFDConnectionDefs_LOJA.ini.exemplo\nLEIA-ME.md'
found=$(cd "$scratch/pasta" && find . -mindepth 1 -printf '%P\n' | sort)
if [ "$found" != "$expected" ]; then
    echo "install: the program folder holds"; echo "$found"; echo "instead of"; echo "$expected"; exit 1
fi
[ -x "$scratch/pasta/ConsultaSCPC" ] && [ -x "$scratch/pasta/ConsultaSCPC.bin" ] || { echo "install: programs not executable"; exit 1; }

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/pacote" >/dev/null)
deb=$(ls "$scratch"/pacote/consulta-scpc_*_amd64.deb)
version=$(grep -m1 '^CMAKE_PROJECT_VERSION:' "$build/CMakeCache.txt" | cut -d= -f2)
[ "$(basename "$deb")" = "consulta-scpc_${version}_amd64.deb" ] || { echo "package: named $(basename "$deb")"; exit 1; }
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort)
expected_files=$'./opt/consulta-scpc/ConsultaSCPC\n./opt/consulta-scpc/ConsultaSCPC.bin\n./opt/consulta-scpc/FDConnectionDefs_LOJA.ini.exemplo\n./opt/consulta-scpc/LEIA-ME.md'
if [ "$files" != "$expected_files" ]; then
    echo "package: holds"; echo "$files"; exit 1
fi
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libqt6widgets6 libqt6sql6-ibase libfbclient2 liblitehtml0 fonts-roboto fonts-noto-mono; do
    case "$depends" in *"$needed"*) ;; *) echo "package: no dependency on $needed: $depends"; exit 1 ;; esac
done
dpkg-deb -e "$deb" "$scratch/control"
scripts=$(ls "$scratch/control" | grep -v -x -e control -e md5sums || true)
[ -z "$scripts" ] || { echo "package: runs at install: $scripts"; exit 1; }
echo "install and package: as a store installs them"
