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

# What Debian's own package builds use: -O2, fortify, stack protector, full RELRO with bind-now.
# dpkg-buildflags maps the current folder (the tree) to "." in debug information.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
clarvo_debian_args=(
  -DCMAKE_BUILD_TYPE=None
  "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
)
