# Writes the build number source. Run at every build (cmake -P); the file is
# only touched when the number changed, so nothing else rebuilds.
#   -DSOURCE_DIR=<tree> -DOUTPUT=<file> [-DBUILD_NUMBER=<n>]
# The number: BUILD_NUMBER (or $ENV{ZUV_BUILD_NUMBER}) when given, else the
# count of commits of the source tree, else the days since 2020-01-01 of the
# day of the build.
set(number "${BUILD_NUMBER}")
if(number STREQUAL "" AND DEFINED ENV{ZUV_BUILD_NUMBER})
  set(number "$ENV{ZUV_BUILD_NUMBER}")
endif()
if(number STREQUAL "")
  find_program(GIT_EXECUTABLE git)
  if(GIT_EXECUTABLE)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
                    WORKING_DIRECTORY ${SOURCE_DIR}
                    OUTPUT_VARIABLE number OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE result ERROR_QUIET)
    if(NOT result EQUAL 0)
      set(number "")
    endif()
  endif()
endif()
if(NOT number MATCHES "^[1-9][0-9]*$")
  string(TIMESTAMP days "%s" UTC)
  math(EXPR number "(${days} - 1577836800) / 86400")
endif()
set(content "// Made by cmake/BuildNumber.cmake at build time.\n#include \"program/version.h\"\n\nint zuv::VersionRevision() { return ${number}; }\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
