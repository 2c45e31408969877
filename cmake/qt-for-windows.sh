#!/usr/bin/env bash
# Cross-builds Qt for Windows from Debian's source package into the folder named by $1, and unpacks the QR code
# generator's source beside it, with the patches of qt-patches/. `./dev` keys its cache by the hash of this file and the
# patches, so any change to them means a new build.
set -euo pipefail

patches=$(cd "$(dirname "$0")/qt-patches" && pwd)
prefix=$1
work=$prefix.work
rm -rf "$work" "$prefix"
mkdir -p "$work"/{sources.d,lists/partial} "$prefix"
cd "$work"

# A private deb-src list derived from the machine's own sources leaves the system's apt state alone.
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $list ]] && sed -n 's/^deb /deb-src /p' "$list" >"sources.d/$(basename "$list")"
done
for list in /etc/apt/sources.list.d/*.sources; do
    [[ -f $list ]] && sed 's/^Types:.*/Types: deb-src/' "$list" >"sources.d/$(basename "$list")"
done
apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/sources.d"
     -o "Dir::State::Lists=$work/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
     -o APT::Sandbox::User="$(id -un)")
"${apt[@]}" update || true  # A third-party repository without sources is no reason to stop.
"${apt[@]}" source qt6-base
"${apt[@]}" source --tar-only qr-code-generator

mkdir "$prefix/qrcodegen"
tar -xf qr-code-generator_*.orig.tar.* -C "$prefix/qrcodegen" --strip-components=2 --wildcards '*/cpp/qrcodegen.*'

for patch in "$patches"/*.patch; do
    patch -d qt6-base-*/ -p1 --forward --quiet <"$patch"
done

cmake -S qt6-base-*/ -B build -G Ninja \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=AMD64 \
    -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix \
    -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres \
    -DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32 -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DINPUT_opengl=no \
    -DFEATURE_tabletevent=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_pkg_config=OFF -DFEATURE_schannel=ON -DFEATURE_openssl=OFF \
    -DFEATURE_system_zlib=OFF
cmake --build build
cmake --install build
cp -r qt6-base-*/LICENSES "$prefix/licenses"

cd /
rm -rf "$work"
touch "$prefix/complete"
