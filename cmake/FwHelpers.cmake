# fw_add_tests(<prefix> <dir> LIBS <libs...>)
# All <dir>/test_*.cpp build one test program, <prefix>_tests (linking the
# libraries once, not once per file); its GoogleTest cases are registered with
# ctest one by one when the tests run, under their GoogleTest names, with the
# label <prefix> (ctest -L core runs the core tests).
function(fw_add_tests prefix dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${dir}/test_*.cpp)
  if(NOT test_sources)
    return()
  endif()
  set(target ${prefix}_tests)
  add_executable(${target} ${test_sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  fw_unity_build(${target})
  if(FW_UNITY_BUILD)
    # In a batch the sources count as headers to gcc, which then warns about
    # every test derived from a fixture in an anonymous namespace.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  if(NOT ARG_LIBS MATCHES "gtest_main|fw_qt_test_main")
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 300 LABELS ${prefix})
endfunction()

# fw_unity_build(<target> [SKIP <sources...>])
# Compiles the target's sources a batch at a time (one unity file includes
# several sources), which parses the shared headers once per batch. Sources
# that define the same name in an anonymous namespace or as static as another
# source of the target would clash there: SKIP lists them (paths relative to
# the current source folder) and they compile on their own. A source's log
# unit, UNIT, needs no entry: fw_unity_slot.h renames it per source.
function(fw_unity_build target)
  cmake_parse_arguments(ARG "" "" "SKIP" ${ARGN})
  if(NOT FW_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE ${FW_UNITY_BUILD_BATCH_SIZE}
    UNITY_BUILD_CODE_BEFORE_INCLUDE "#include \"${PROJECT_SOURCE_DIR}/cmake/fw_unity_slot.h\"")
  foreach(src ${ARG_SKIP})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src})
      message(FATAL_ERROR "fw_unity_build(${target}): no source ${src}")
    endif()
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# fw_autogen_follows_sources(<target> <files...>)
# With Ninja, a target's moc step does not run again when a header with
# Q_OBJECT is added to a globbed source list in an existing build folder
# (the step depends only on the files it saw last time). When the list
# changes, the step's stamp is removed at configure time so it runs again.
function(fw_autogen_follows_sources target)
  list(SORT ARGN)
  string(JOIN "\n" listing ${ARGN})
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(old "")
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  if(NOT old STREQUAL listing)
    file(WRITE ${file} "${listing}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# fw_header_check(<library> <include dir>)
# Every header under <include dir> gets a generated source that includes only
# that header; they compile as the object library <library>_header_check,
# which the target header_check collects. A header that compiles only after
# another one fails there. Only parsing matters: the sources build with the
# project's warnings but without sanitizers, optimisation or debug data, and
# nothing links them.
function(fw_header_check lib dir)
  if(NOT TARGET ${lib})
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.h)
  set(sources "")
  foreach(header ${headers})
    set(source ${CMAKE_BINARY_DIR}/header_check/${lib}/${header}.cpp)
    # Rewritten only when the text changes, so a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    list(APPEND sources ${source})
  endforeach()
  if(NOT sources)
    return()
  endif()
  set(target ${lib}_header_check)
  add_library(${target} OBJECT ${sources})
  target_link_libraries(${target} PRIVATE ${lib})
  set_target_properties(${target} PROPERTIES
    AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
    COMPILE_OPTIONS "-Wall;-Wextra;-O0;-g0")
  if(NOT TARGET header_check)
    add_custom_target(header_check)
  endif()
  add_dependencies(header_check ${target})
endfunction()
