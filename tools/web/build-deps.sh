#!/usr/bin/env bash
# Builds the libraries the game needs for the browser, from Debian's own sources, with
# Emscripten, optimised for size (a phone downloads them), into .deps/web-RECIPE/ (never
# committed; tools/web/build.sh finds it by the same name). A library already built there is kept, so a
# second run only builds what is missing. Debian's emscripten package ships a frozen cache
# without ports, so nothing here may ask emcc for a port (-sUSE_SDL=2 and the like).
#
#   tools/web/build-deps.sh [--jobs N]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's node modules; a
# configure script's trial link at -Os runs them.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=$(nproc)
if [[ ${1:-} == --jobs ]]; then jobs=$2; fi

# .deps/web-RECIPE is a link into the user's cache, both named by this script's own contents, so
# every clone on the machine shares one build and a changed recipe builds anew beside the old.
recipe=$(sha256sum "$0" | cut -c1-12)
deps=$root/.deps/web-$recipe
if [[ ! -e $deps ]]; then
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/dezhban/web-deps-$recipe
    mkdir -p "$cache" "$root/.deps"
    ln -s "$cache" "$deps"
fi
# Built where the files really are, so the paths the libraries record stay true in any clone.
deps=$(realpath "$deps")
src=$deps/src
prefix=$deps/prefix
mkdir -p "$src" "$prefix"

as_root() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }

# Debian's source entries sit beside its binary ones; turn them on where they are missing.
enable_sources() {
    local changed=0
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f ]] || continue
        if grep -q '^Types: deb$' "$f"; then
            as_root sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
            changed=1
        fi
    done
    if [[ -f /etc/apt/sources.list ]] && grep -q '^deb ' /etc/apt/sources.list &&
        ! grep -q '^deb-src ' /etc/apt/sources.list; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | as_root tee -a /etc/apt/sources.list >/dev/null
        changed=1
    fi
    if ((changed)); then as_root apt-get update -q >/dev/null; fi
}

# Unpacks Debian's source package PACKAGE into $src/NAME once.
fetch() {
    local package=$1 name=$2
    [[ -d $src/$name ]] && return
    enable_sources
    local tmp
    tmp=$(mktemp -d "$src/.fetch-XXXXXX")
    (cd "$tmp" && apt-get source -q --download-only "$package" >/dev/null 2>&1)
    local orig
    orig=$(ls "$tmp"/*.orig.tar.* | grep -v -E 'orig-[a-z0-9]+\.tar' | head -n 1)
    mkdir -p "$tmp/x"
    tar -xf "$orig" -C "$tmp/x"
    mv "$tmp/x/"* "$src/$name"
    rm -rf "$tmp"
}

built() { [[ -f $prefix/.built-$1 ]]; }
mark() { touch "$prefix/.built-$1"; }

cmake_build() {
    local name=$1
    shift
    emcmake cmake -S "$src/$name" -B "$src/$name/build-web" -G Ninja \
        -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
    ninja -C "$src/$name/build-web" -j "$jobs" >/dev/null
    ninja -C "$src/$name/build-web" install >/dev/null
}

if ! built sdl2; then
    fetch libsdl2 SDL2
    # No gamepads (with their tables of known pads' names), haptics, sensors, power or locale
    # queries: the game reads none. No YUV or run-length surfaces, no blits from sub-byte
    # pixels, and SDL's own text conversions (UTF-8 and its kin, all the game asks for) rather
    # than the C library's iconv, whose tables of East Asian legacy encodings were a fifth of the
    # code's data.
    cmake_build SDL2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
        -DSDL_SYSTEM_ICONV=OFF \
        -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
        -DSDL_LOCALE=OFF -DCMAKE_C_FLAGS="-DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_0=0"
    mark sdl2
fi

if ! built freetype; then
    fetch freetype freetype
    # Only what opens and draws the game's TrueType fonts: every other font driver would be
    # linked in, as FT_Open_Face tries them all.
    cat >"$src/freetype/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
MODULES
    cmake_build freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    mark freetype
fi

if ! built harfbuzz; then
    fetch harfbuzz harfbuzz
    # Its lean build (OpenType shaping of static TrueType fonts, without AAT, CFF, colour,
    # variations, drawing or legacy tables), and its tracing calls named by the function's
    # bare name: their full template signatures were kept as data, a sixth of the code's data.
    sed -i 's/^#define HB_FUNC __PRETTY_FUNCTION__$/#define HB_FUNC __func__/' "$src/harfbuzz/src/hb.hh"
    cmake_build harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_HAVE_GLIB=OFF \
        -DHB_HAVE_ICU=OFF -DHB_BUILD_UTILS=OFF -DCMAKE_CXX_FLAGS="-DHB_LEAN -DHB_MINI"
    mark harfbuzz
fi

if ! built sdl2_ttf; then
    fetch libsdl2-ttf SDL2_ttf
    cmake_build SDL2_ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF \
        -DSDL2TTF_INSTALL=ON
    mark sdl2_ttf
fi

if ! built sdl2_image; then
    fetch libsdl2-image SDL2_image
    # Optimised for speed, not size: its SVG rasteriser draws every piece of art the first frame
    # shows, and at -Os its per-pixel helpers stay calls.
    cmake_build SDL2_image -DCMAKE_C_FLAGS_MINSIZEREL="-O2 -DNDEBUG" \
        -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
        -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF \
        -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SAMPLES=OFF \
        -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
        -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
        -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF \
        -DSDL2IMAGE_DEPS_SHARED=OFF
    mark sdl2_image
fi

if ! built sdl2_mixer; then
    fetch libsdl2-mixer SDL2_mixer
    cmake_build SDL2_mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_VORBIS=STB \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_MP3=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF
    mark sdl2_mixer
fi

if ! built box2d; then
    fetch box2d box2d
    cmake_build box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF
    mark box2d
fi

# FriBidi's release carries its generated tables; its library sources compile as they are.
if ! built fribidi; then
    fetch fribidi fribidi
    (cd "$src/fribidi" && CFLAGS=-Os emconfigure ./configure --host=i686-pc-linux-gnu --prefix="$prefix" --disable-shared \
        --enable-static >/dev/null && emmake make -C lib -j "$jobs" >/dev/null &&
        emmake make -C lib install >/dev/null && emmake make install-pkgconfigDATA >/dev/null)
    mark fribidi
fi

# SQLite's amalgamation is made by its own host tools, then compiled alone.
if ! built sqlite; then
    fetch sqlite3 sqlite
    (cd "$src/sqlite" && { [[ -f sqlite3.c ]] || { ./configure >/dev/null && make sqlite3.c >/dev/null; }; })
    mkdir -p "$prefix/include" "$prefix/lib"
    # SQLite's own recommended trims that keep the SQL the game speaks as it is, and no JSON
    # functions (the game keeps no JSON in its tables).
    emcc -Os -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0 \
        -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_PROGRESS_CALLBACK \
        -DSQLITE_OMIT_DECLTYPE -DSQLITE_OMIT_JSON -DSQLITE_LIKE_DOESNT_MATCH_BLOBS \
        -DSQLITE_MAX_EXPR_DEPTH=0 \
        -c "$src/sqlite/sqlite3.c" -o "$src/sqlite/sqlite3.o"
    emar rcs "$prefix/lib/libsqlite3.a" "$src/sqlite/sqlite3.o"
    cp "$src/sqlite/sqlite3.h" "$prefix/include/"
    mark sqlite
fi

# pkg-config files for what the CMake builds above install without one.
write_pc() {
    local name=$1 libs=$2 requires=$3
    cat >"$prefix/lib/pkgconfig/$name.pc" <<PC
prefix=$prefix
Name: $name
Description: $name for the browser build
Version: 0
Requires: $requires
Libs: -L\${prefix}/lib $libs
Cflags: -I\${prefix}/include -I\${prefix}/include/SDL2
PC
}
write_pc SDL2_image -lSDL2_image sdl2
write_pc SDL2_ttf -lSDL2_ttf "sdl2 freetype2 harfbuzz"
write_pc SDL2_mixer -lSDL2_mixer sdl2
write_pc sqlite3 -lsqlite3 ""

# nlohmann-json is headers only: Debian's copy, beside the others, so that no host header
# directory joins the browser build.
if [[ ! -d $prefix/include/nlohmann ]]; then
    cp -r /usr/include/nlohmann "$prefix/include/"
    mkdir -p "$prefix/share/cmake"
    cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
fi

echo "web libraries ready in .deps/web-$recipe/prefix"
