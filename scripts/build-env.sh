# Sourced by the test lanes, from the repository root: the compiler cache, and Debian's build flags
# as CMake arguments.
#
# ccache keeps its cache in build-cache/ccache (unless CCACHE_DIR says otherwise), so a second run
# of the lanes compiles only what changed, and a lane whose compile commands equal another's (the
# normal lane and the Debian packages, built with the same flags) takes that lane's objects.
clarvo_cache_args=()
if command -v ccache >/dev/null; then
  export CCACHE_DIR="${CCACHE_DIR:-$PWD/build-cache/ccache}"
  # Paths below the tree are hashed relative to the build folder, so two build folders share objects.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  clarvo_cache_args=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Builds with `cmake --build ARGS...` as the packages need it: reproducible, and so alike in every
# build folder. Dates (files compiled in as resources, manual pages) are the changelog's, not the
# clock's. Qt's code generators walk hash tables seeded at random in each run unless the seed is
# fixed, and the QML compiler orders the C++ it writes by where things lie in its memory, which
# moves with address randomisation and with the size of the environment: the build runs with
# randomisation off (setarch -R) and in an environment of its own. The normal lane builds this way
# too, so its objects are the package lane's.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l apps/clarvo/linux/debian/changelog -S Timestamp)
export SOURCE_DATE_EPOCH
clarvo_build() {
  local cache=()
  [ -z "${CCACHE_DIR:-}" ] || cache+=("CCACHE_DIR=$CCACHE_DIR")
  [ -z "${CCACHE_BASEDIR:-}" ] || cache+=("CCACHE_BASEDIR=$CCACHE_BASEDIR")
  # Test discovery starts the Qt test programs, which need no display.
  env -i PATH="$PATH" LANG=C.UTF-8 HOME="$HOME" SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" \
    QT_RCC_SOURCE_DATE_OVERRIDE="$SOURCE_DATE_EPOCH" QT_HASH_SEED=0 QT_QPA_PLATFORM=offscreen "${cache[@]}" \
    setarch "$(uname -m)" -R cmake --build "$@"
}

# What Debian's own package builds use: -O2, fortify, stack protector, full RELRO with bind-now.
# dpkg-buildflags maps the current folder (the tree) to "." in debug information.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
clarvo_debian_args=(
  -DCMAKE_BUILD_TYPE=None
  "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
)
