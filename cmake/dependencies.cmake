# The libraries of scripts/packages.txt, as CMake targets.

find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
find_package(PkgConfig REQUIRED)
pkg_check_modules(NetlinkRoute REQUIRED IMPORTED_TARGET libnl-route-3.0)
pkg_check_modules(Nftables REQUIRED IMPORTED_TARGET libnftables)

if(QUORVANE_DESKTOP)
    find_package(Qt6 REQUIRED COMPONENTS Core Network Widgets PrintSupport Svg Test)
    # Qt Test would define each test's own folders, which defeats the precompiled header and the compiler cache.
    set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
    pkg_check_modules(Odbc REQUIRED IMPORTED_TARGET odbc odbcinst)
endif()

if(QUORVANE_TESTS)
    find_package(GTest REQUIRED)
    find_package(benchmark REQUIRED)
    include(GoogleTest)
endif()
