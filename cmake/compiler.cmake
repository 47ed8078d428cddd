# Language level, warnings, sanitizers and the tools that keep builds quick.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# Assertions and the standard library's bounds checks stay on: stopping is safer than reading past a buffer.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -g1")
add_compile_definitions(_GLIBCXX_ASSERTIONS)
add_compile_options(-Wall -Wextra -Werror -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
                    -Wno-missing-field-initializers -fstack-protector-strong)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 raises these on correct uses of std::string, std::vector and std::optional.
    add_compile_options(-Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
                        -Wno-maybe-uninitialized -Wno-free-nonheap-object -Wno-error=invalid-pch)
endif()
add_link_options(-Wl,-z,relro,-z,now -Wl,--as-needed)

if(QUORVANE_SANITIZERS)
    add_compile_options(-O1 -fsanitize=${QUORVANE_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${QUORVANE_SANITIZERS})
else()
    add_compile_definitions(_FORTIFY_SOURCE=2)
endif()
if(QUORVANE_LIBFUZZER)
    add_compile_options(-fsanitize=fuzzer-no-link)
    set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()

find_program(MOLD mold)
if(MOLD)
    add_link_options(-fuse-ld=mold)
endif()

find_program(CCACHE ccache)
if(CCACHE)
    # Paths relative to the checkout let several checkouts share one cache.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 CCACHE_INODECACHE=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()
