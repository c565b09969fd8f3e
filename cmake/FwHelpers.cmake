# fw_test_code(<targets...>)
# Test-side code (test programs and their main, the fixture's programs, and
# in a sanitizer build the benchmarks, which there only have to compile)
# builds with FW_TEST_CODE_OPTIONS: unoptimised, which compiles it in well
# under half the time. The libraries under test and the robot-server fixture
# (fwtesting), whose speed the tests feel, keep the build's optimisation. In
# the sanitizer build their programs are not position independent: the
# sanitizers' data of unoptimised code would otherwise take every test
# process half a second of relocating at start.
function(fw_test_code)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE ${FW_TEST_CODE_OPTIONS})
    get_target_property(type ${target} TYPE)
    if(FW_SANITIZE AND type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE -no-pie)
    endif()
  endforeach()
endfunction()

# fw_add_tests(<prefix> <dir> LIBS <libs...>)
# All <dir>/test_*.cpp build one test program, <prefix>_tests (linking the
# libraries once, not once per file). Each of its GoogleTest suites is one
# ctest test, named as the suite and labelled <prefix> (ctest -L core runs the
# core tests): one process runs a suite's cases, so the sanitizers' start-up
# is paid once per suite rather than once per case.
function(fw_add_tests prefix dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${dir}/test_*.cpp)
  if(NOT test_sources)
    return()
  endif()
  set(target ${prefix}_tests)
  add_executable(${target} ${test_sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  fw_test_code(${target})
  if(CMAKE_AUTOMOC)
    fw_fast_moc(${target})
  endif()
  fw_unity_build(${target})
  if(FW_UNITY_BUILD)
    # In a batch the sources count as headers to gcc, which then warns about
    # every test derived from a fixture in an anonymous namespace.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  # A main that fails where the filter names no test (fwtesting/TestMain.h).
  if(NOT ARG_LIBS MATCHES "fw_qt_test_main")
    target_link_libraries(${target} PRIVATE fw_test_main)
  endif()
  # The suites are listed when ctest starts, from the program just built.
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${suites_file} CONTENT
"include(\"${PROJECT_SOURCE_DIR}/cmake/FwSuiteTests.cmake\")
fw_suite_tests(\"$<TARGET_FILE:${target}>\" ${prefix} 600 \"${CMAKE_CURRENT_BINARY_DIR}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${suites_file})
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

# fw_fast_moc(<targets...>)
# The targets' moc step runs moc through fw_moc (see cmake/fw_moc.in), which
# leaves out the compiler's own include folders.
function(fw_fast_moc)
  if(NOT TARGET Qt5::moc)
    return()
  endif()
  set(wrapper ${CMAKE_BINARY_DIR}/fw_moc)
  get_target_property(FW_MOC_REAL Qt5::moc IMPORTED_LOCATION)
  set(skipped "")
  foreach(dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    list(APPEND skipped "\"-I${dir}\"")
  endforeach()
  string(JOIN "|" FW_MOC_SKIPPED ${skipped})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/fw_moc.in ${wrapper} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
  endforeach()
endfunction()

# fw_autogen_follows_sources(<target> <files...>)
# With Ninja, a target's moc step does not run again when a header with
# Q_OBJECT is added to a globbed source list in an existing build folder
# (the step depends only on the files it saw last time). When the list
# changes, the step's stamp is removed at configure time so it runs again.
# The step runs moc through fw_fast_moc.
function(fw_autogen_follows_sources target)
  fw_fast_moc(${target})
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

# _fw_first_include(<header> <include dir> <out var>)
# The header (under <include dir>) that <header> includes before anything else,
# relative to <include dir>: only comments, blank lines and the include guard
# may come first. Empty when there is no such header.
function(_fw_first_include header dir out)
  set(${out} "" PARENT_SCOPE)
  file(STRINGS ${dir}/${header} lines LIMIT_COUNT 60)
  set(guard "")
  set(guard_defined FALSE)
  set(in_comment FALSE)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(in_comment)
      if(line MATCHES "\\*/$")
        set(in_comment FALSE)
      elseif(line MATCHES "\\*/")
        return()
      endif()
    elseif(line STREQUAL "" OR line MATCHES "^//" OR line MATCHES "^#[ \t]*pragma[ \t]+once$")
    elseif(line MATCHES "^/\\*")
      if(NOT line MATCHES "\\*/")
        set(in_comment TRUE)
      elseif(NOT line MATCHES "^/\\*([^*]|\\*[^/])*\\*/$")
        return()
      endif()
    elseif(guard STREQUAL "" AND line MATCHES "^#[ \t]*ifndef[ \t]+([A-Za-z0-9_]+)$")
      set(guard ${CMAKE_MATCH_1})
    elseif(NOT guard STREQUAL "" AND NOT guard_defined
           AND line MATCHES "^#[ \t]*define[ \t]+([A-Za-z0-9_]+)$" AND CMAKE_MATCH_1 STREQUAL guard)
      set(guard_defined TRUE)
    elseif((guard STREQUAL "" OR guard_defined) AND line MATCHES "^#[ \t]*include[ \t]*\"([^\"]+)\"$")
      # A quoted name is looked for beside the including header first.
      set(name ${CMAKE_MATCH_1})
      get_filename_component(here ${dir}/${header} DIRECTORY)
      if(EXISTS ${here}/${name})
        set(found ${here}/${name})
      elseif(EXISTS ${dir}/${name})
        set(found ${dir}/${name})
      else()
        return()
      endif()
      file(RELATIVE_PATH found ${dir} ${found})
      set(${out} ${found} PARENT_SCOPE)
      return()
    else()
      return()
    endif()
  endforeach()
endfunction()

# fw_header_check(<library> <include dir>)
# Every header under <include dir> must compile on its own. Each gets a
# generated source that includes only that header; they compile as the object
# library <library>_header_check, which the target header_check collects. A
# header that compiles only after another one fails there. A header that
# another one includes before anything else needs no source of its own: it is
# compiled alone at the start of that one's. Headers are read at configure
# time, so a change to any of them configures again. Only parsing matters:
# the sources build with the project's warnings but without sanitizers,
# optimisation or debug data, and nothing links them.
function(fw_header_check lib dir)
  if(NOT TARGET ${lib})
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.h)
  # Starting from each header no other one includes first, the chain of first
  # includes is compiled alone in the starting header's source.
  set(first_ones "")
  foreach(header ${headers})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dir}/${header})
    _fw_first_include(${header} ${dir} first)
    set(first_of_${header} "${first}")
    list(APPEND first_ones ${first})
  endforeach()
  set(reached "")
  foreach(header ${headers})
    if(header IN_LIST first_ones)
      continue()
    endif()
    set(next "${first_of_${header}}")
    while(NOT "${next}" STREQUAL "" AND NOT "${next}" IN_LIST reached)
      list(APPEND reached "${next}")
      set(next "${first_of_${next}}")
    endwhile()
  endforeach()
  set(sources "")
  foreach(header ${headers})
    set(source ${CMAKE_BINARY_DIR}/header_check/${lib}/${header}.cpp)
    if(header IN_LIST reached)
      file(REMOVE ${source})
      continue()
    endif()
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
