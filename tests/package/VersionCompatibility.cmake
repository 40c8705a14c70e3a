# SPDX-License-Identifier: MIT
# Which requests the package's version file accepts: while the major version
# is 0, only those for the package's own minor version, no newer patch.
include(${QB_VERSION_FILE})
set(qb_package_version ${PACKAGE_VERSION})
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" qb_parts ${qb_package_version})
if(NOT qb_parts OR NOT CMAKE_MATCH_1 EQUAL 0)
  message(FATAL_ERROR "the cases below are for a 0.MINOR.PATCH version, not ${qb_package_version}")
endif()
set(minor ${CMAKE_MATCH_2})
set(patch ${CMAKE_MATCH_3})
math(EXPR next_minor "${minor} + 1")
math(EXPR next_patch "${patch} + 1")

# request, accepted
set(qb_cases
  "0.${minor}" TRUE
  "0.${minor}.${patch}" TRUE
  "0.${minor}.${next_patch}" FALSE
  "0.${next_minor}" FALSE
  "1.${minor}" FALSE)
if(minor GREATER 0)
  math(EXPR previous_minor "${minor} - 1")
  list(APPEND qb_cases "0.${previous_minor}" FALSE)
endif()

set(qb_failures 0)
while(qb_cases)
  list(POP_FRONT qb_cases request expected)
  string(REPLACE "." ";" qb_request_parts ${request})
  list(LENGTH qb_request_parts qb_count)
  set(PACKAGE_FIND_VERSION ${request})
  set(PACKAGE_FIND_VERSION_COUNT ${qb_count})
  list(GET qb_request_parts 0 PACKAGE_FIND_VERSION_MAJOR)
  list(GET qb_request_parts 1 PACKAGE_FIND_VERSION_MINOR)
  set(PACKAGE_FIND_VERSION_PATCH 0)
  if(qb_count GREATER 2)
    list(GET qb_request_parts 2 PACKAGE_FIND_VERSION_PATCH)
  endif()
  unset(PACKAGE_VERSION_COMPATIBLE)
  unset(PACKAGE_VERSION_UNSUITABLE)
  include(${QB_VERSION_FILE})
  if(PACKAGE_VERSION_UNSUITABLE)
    set(PACKAGE_VERSION_COMPATIBLE FALSE)
  endif()
  if(PACKAGE_VERSION_COMPATIBLE AND NOT expected OR NOT PACKAGE_VERSION_COMPATIBLE AND expected)
    message(SEND_ERROR "a request for ${request}: accepted is ${PACKAGE_VERSION_COMPATIBLE}, "
      "should be ${expected} (package ${qb_package_version})")
    math(EXPR qb_failures "${qb_failures} + 1")
  endif()
endwhile()
if(qb_failures GREATER 0)
  message(FATAL_ERROR "${qb_failures} version requests judged wrongly")
endif()
