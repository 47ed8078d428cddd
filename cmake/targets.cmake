# How a folder becomes a target. Every function takes the folder's own sources, so a CMakeLists.txt only names the
# target and what it uses:
#
#   quorvane_library(name [QT | GUI] USES targets...)         all but *main.cpp, *_exports.cpp and *_test.cpp
#   quorvane_program(name [QT | GUI] USES targets...)         main.cpp, as bin/<name>
#   quorvane_shared_library(name [GUI] SOURCES files... USES targets...)    bin/<name>.so
#   quorvane_test(name [GUI] [LAB] USES targets... RUNS programs...)        the *_test.cpp files
#   quorvane_fuzzer(name [QT | GUI] USES targets...)          <name>.cpp, replaying corpus/<name>/ as a test
#   quorvane_benchmark(name [QT | GUI] USES targets...)       <name>.cpp, as bench/<name>
#
# QT adds Qt without widgets, GUI all of it. Such targets are left out of a build without QUORVANE_DESKTOP.
# LAB marks tests that need root and network namespaces.

set(QUORVANE_BIN_DIR ${PROJECT_BINARY_DIR}/bin)

set(_plain_libraries fmt::fmt Threads::Threads)
set(_qt_libraries ${_plain_libraries} Qt6::Core Qt6::Network)
set(_gui_libraries ${_qt_libraries} Qt6::Widgets Qt6::PrintSupport Qt6::Svg)
set(_plain_test_libraries ${_plain_libraries} GTest::gmock)
set(_gui_test_libraries ${_gui_libraries} GTest::gmock Qt6::Test)

set(_plain_headers <algorithm> <array> <atomic> <chrono> <condition_variable> <filesystem> <functional> <map> <memory>
    <mutex> <optional> <span> <string> <thread> <unordered_map> <vector> <fmt/format.h> <fmt/printf.h>)
set(_qt_headers ${_plain_headers} <QCoreApplication> <QDateTime> <QObject> <QPointer> <QString> <QTimer> <QVariant>)
set(_gui_headers ${_qt_headers} <QtWidgets>)
set(_plain_test_headers ${_plain_headers} <gmock/gmock.h>)
set(_gui_test_headers ${_gui_headers} <gmock/gmock.h> <QTest>)

function(_quorvane_compile_as target kind)
    target_link_libraries(${target} PUBLIC ${_${kind}_libraries})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    # Everything is compiled alike, as a precompiled header demands.
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${target} PRIVATE -fPIC)
    if(kind MATCHES "gui|test")
        target_compile_options(${target} PRIVATE -O1) # windows and tests gain nothing from the slower -O2
    endif()
endfunction()

# Outside headers are parsed once for each kind of target.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/empty.cpp CONTENT "")
foreach(kind plain qt gui plain_test gui_test)
    if((QUORVANE_DESKTOP OR kind MATCHES "plain") AND (QUORVANE_TESTS OR NOT kind MATCHES "test"))
        list(APPEND _quorvane_kinds ${kind})
        add_library(headers_${kind} OBJECT ${PROJECT_BINARY_DIR}/empty.cpp)
        _quorvane_compile_as(headers_${kind} ${kind})
        target_precompile_headers(headers_${kind} PRIVATE ${_${kind}_headers})
    endif()
endforeach()

macro(_quorvane_parse)
    cmake_parse_arguments(arg "QT;GUI;LAB" "" "USES;RUNS;SOURCES" ${ARGN})
    set(kind plain)
    if(arg_GUI)
        set(kind gui)
    elseif(arg_QT)
        set(kind qt)
    endif()
endmacro()

function(_quorvane_finish target kind output_dir)
    _quorvane_compile_as(${target} ${kind})
    target_precompile_headers(${target} REUSE_FROM headers_${kind})
    target_link_libraries(${target} PUBLIC ${ARGN})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${output_dir}
                                               LIBRARY_OUTPUT_DIRECTORY ${output_dir})
endfunction()

function(quorvane_subfolders)
    file(GLOB lists CONFIGURE_DEPENDS */CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory(${folder})
    endforeach()
endfunction()

function(quorvane_library name)
    _quorvane_parse(${ARGN})
    if(NOT kind IN_LIST _quorvane_kinds)
        return()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS *.cpp *.h)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$|_main\\.cpp$|_exports\\.cpp$|_test\\.cpp$")
    add_library(${name} STATIC ${sources})
    _quorvane_finish(${name} ${kind} ${CMAKE_CURRENT_BINARY_DIR} ${arg_USES})
    if(NOT kind STREQUAL "plain")
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
endfunction()

function(quorvane_program name)
    _quorvane_parse(${ARGN})
    if(kind IN_LIST _quorvane_kinds)
        add_executable(${name} main.cpp)
        _quorvane_finish(${name} ${kind} ${QUORVANE_BIN_DIR} ${arg_USES})
    endif()
endfunction()

function(quorvane_shared_library name)
    _quorvane_parse(${ARGN})
    if(kind IN_LIST _quorvane_kinds)
        add_library(${name} SHARED ${arg_SOURCES})
        set_target_properties(${name} PROPERTIES PREFIX "" DEFINE_SYMBOL "")
        _quorvane_finish(${name} ${kind} ${QUORVANE_BIN_DIR} ${arg_USES})
    endif()
endfunction()

function(quorvane_test name)
    _quorvane_parse(${ARGN})
    if(kind STREQUAL "plain")
        set(kind plain_test)
        set(entry test_main)
    else()
        set(kind gui_test)
        set(entry gui_test_main)
    endif()
    if(NOT kind IN_LIST _quorvane_kinds)
        return()
    endif()
    set(sources ${arg_SOURCES})
    if(NOT sources)
        file(GLOB sources CONFIGURE_DEPENDS *_test.cpp)
    endif()
    set(label unit)
    if(arg_LAB)
        set(label lab)
        list(APPEND arg_USES test_lab)
    endif()
    add_executable(${name} ${sources})
    _quorvane_finish(${name} ${kind} ${PROJECT_BINARY_DIR}/test-bin ${entry} test_support ${arg_USES})
    if(arg_RUNS)
        add_dependencies(${name} ${arg_RUNS})
    endif()
    gtest_discover_tests(${name} TEST_PREFIX ${name}: DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES LABELS ${label})
endfunction()

function(quorvane_fuzzer name)
    _quorvane_parse(${ARGN})
    if(NOT kind IN_LIST _quorvane_kinds)
        return()
    endif()
    add_executable(${name} ${name}.cpp)
    _quorvane_finish(${name} ${kind} ${PROJECT_BINARY_DIR}/fuzz-bin ${arg_USES})
    if(QUORVANE_LIBFUZZER)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    else()
        target_link_libraries(${name} PRIVATE fuzz_replay)
        add_test(NAME fuzz:${name} COMMAND ${name} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
        set_tests_properties(fuzz:${name} PROPERTIES LABELS unit)
    endif()
endfunction()

function(quorvane_benchmark name)
    _quorvane_parse(${ARGN})
    if(kind IN_LIST _quorvane_kinds)
        add_executable(${name} ${name}.cpp)
        _quorvane_finish(${name} ${kind} ${PROJECT_BINARY_DIR}/bench-bin benchmark::benchmark ${arg_USES})
    endif()
endfunction()
