# Cross build for the Windows lane (scripts/test-windows.sh); tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# The -posix variants: std::thread and std::mutex need the POSIX thread model.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# wine, through a wrapper that starts a program again when wine ends it before its main runs.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
# Static runtime: the test programs then run under wine without the compiler's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# This GCC's flow-based warnings misread std::vector's growth and std::optional's storage at -O2
# (inserts of a few bytes into a small vector taken for writes out of bounds, an engaged optional
# for an uninitialised one); the same code built for Linux warns of nothing.
set(CMAKE_CXX_FLAGS_INIT
    "-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict -Wno-maybe-uninitialized")
# List the tests when ctest runs rather than after each link: a cold wine start under a busy build
# can outlast gtest_discover_tests' five-second limit.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
# Libraries built for this target by the set-up (scripts/mingw-libexif.sh), found through their
# pkg-config files; never the build machine's own.
if(DEFINED ENV{CLARVO_MINGW_PREFIX})
  set(_clarvo_mingw_prefix "$ENV{CLARVO_MINGW_PREFIX}")
else()
  set(_clarvo_mingw_prefix /opt/clarvo-mingw)
endif()
set(CLARVO_MINGW_PREFIX "${_clarvo_mingw_prefix}" CACHE PATH "Where the set-up installs libraries built for mingw-w64")
list(APPEND CMAKE_FIND_ROOT_PATH ${CLARVO_MINGW_PREFIX})
set(ENV{PKG_CONFIG_LIBDIR} ${CLARVO_MINGW_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# Qt for Windows built by the set-up (scripts/mingw-qt.sh): set by the lane when it is there, for
# clarvo.exe (CLARVO_WINDOWS_QT). Its build tools (moc, rcc, the QML compilers) are the build
# machine's Qt of the same version.
set(CLARVO_MINGW_QT_PREFIX "" CACHE PATH "Qt built for mingw-w64 (empty: none)")
if(CLARVO_MINGW_QT_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${CLARVO_MINGW_QT_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${CLARVO_MINGW_QT_PREFIX})
  set(QT_HOST_PATH /usr CACHE PATH "The build machine's Qt")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "The build machine's Qt packages")
endif()
