# Installs the build into a fresh prefix and plays from there, as a player's copy would:
#   cmake -DBUILD_DIR=build/tests -DPREFIX=/tmp/prefix -DSOURCE_LEVELS=levels/data -P tests/install_check.cmake
# The installed levels lose one file first, so the run shows it read the installed copy and
# not the source tree's.
foreach(var BUILD_DIR PREFIX SOURCE_LEVELS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install_check: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

# Every level file and the menu order, and nothing else.
set(levels "${PREFIX}/share/looptrail/levels")
file(GLOB shipped RELATIVE "${SOURCE_LEVELS}" "${SOURCE_LEVELS}/*")
file(GLOB installed RELATIVE "${levels}" "${levels}/*")
list(SORT shipped)
list(SORT installed)
if(NOT installed STREQUAL shipped)
  message(FATAL_ERROR "${levels} holds \"${installed}\", not the shipped \"${shipped}\"")
endif()

# The headless runner plays an installed level.
execute_process(COMMAND "${PREFIX}/bin/looptrail-sim" "${levels}/lvl11.json" --auto-white best --seed 3
                WORKING_DIRECTORY "${PREFIX}" RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the installed looptrail-sim ended with ${code}: ${err}")
endif()

# The game, from its prefix, on the installed levels less one.
if(EXISTS "${PREFIX}/bin/looptrail")
  file(REMOVE "${levels}/lvl12.json")
  execute_process(COMMAND "${PREFIX}/bin/looptrail" --offscreen --until 1 --report "${PREFIX}/report.json"
                  WORKING_DIRECTORY "${PREFIX}" RESULT_VARIABLE code ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "the installed looptrail ended with ${code}: ${err}")
  endif()
  file(READ "${PREFIX}/report.json" report)
  string(JSON problems GET "${report}" levelProblems)
  string(JSON first GET "${report}" levelProblems 0)
  string(JSON n LENGTH "${report}" levelProblems)
  if(NOT n EQUAL 1 OR NOT first STREQUAL "level \"Lvl12\" of the menu order has no level file that loads")
    message(FATAL_ERROR "the installed game did not read its own levels: ${problems}")
  endif()
  string(JSON scenes GET "${report}" scenes)
  if(NOT scenes MATCHES "\"Main\"")
    message(FATAL_ERROR "the installed game never reached the main menu: ${scenes}")
  endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
