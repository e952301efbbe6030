# Helpers shared by every folder's CMakeLists.

function(maravel_warnings target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # GCC 12 at -O3 reports impossible overlaps inside libstdc++'s own string code
  # (GCC bug 105329); the warning says nothing about our code there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(MARAVEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# maravel_library(<folder> [DEPS targets...])
# One library per source folder, made of every .cpp and .qrc in it. A folder that has no
# sources yet still builds a (nearly empty) static library, so the executable links every
# folder from day one.
function(maravel_library folder)
  cmake_parse_arguments(ML "" "" "DEPS" ${ARGN})
  set(target maravel_${folder})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ML_DEPS})
  maravel_warnings(${target})
endfunction()

# maravel_test(<folder> [LIBS targets...] [QT])
# One test program per test folder, every .cpp in it, run by CTest as kTestShards shards
# (GoogleTest's own sharding) labelled with the folder's name (ctest -L selects folders). A
# process per shard rather than per case: starting a program that loads Qt and FFmpeg costs
# more than most cases, several times more under the sanitizers. One case alone runs as
# `test_<folder> --gtest_filter=Suite.Case`.
# QT: the program starts the application object (offscreen in CI) before running the cases.
set(kTestShards 8)
function(maravel_test folder)
  cmake_parse_arguments(MT "QT" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${MT_LIBS} GTest::gtest)
  if(MT_QT)
    target_link_libraries(${target} PRIVATE maravel_testmain)
  else()
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE MARAVEL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  maravel_warnings(${target})
  # The cases' own code needs no optimiser and little debug information (lines, no variables):
  # compiled so, the test programs build in half the time, while the code under test keeps the
  # build type's flags.
  target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-Og;-g1>" "$<$<CONFIG:Debug>:-g1>")
  math(EXPR last "${kTestShards} - 1")
  foreach(shard RANGE ${last})
    set(name ${folder}.shard${shard})
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${kTestShards};GTEST_SHARD_INDEX=${shard}"
      TIMEOUT 1800 LABELS ${folder})
  endforeach()
endfunction()
