# The build's date that --version prints, to the day in UTC. A rebuild of the
# same source gives the same programs: the date is SOURCE_DATE_EPOCH when
# the builder sets it (a Debian package build takes it from
# debian/changelog), else the date of the last commit of the checkout, else
# the day of the configure run.
set(tov_epoch "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(tov_epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE tov_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE tov_git_result)
    if(NOT tov_git_result EQUAL 0)
      set(tov_epoch "")
    endif()
  endif()
endif()
if(tov_epoch MATCHES "^[0-9]+$")
  # string(TIMESTAMP) reads the time from SOURCE_DATE_EPOCH when it is set.
  set(tov_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} "${tov_epoch}")
  string(TIMESTAMP TOV_BUILD_DATE "%Y-%m-%d" UTC)
  if(tov_saved_epoch STREQUAL "")
    unset(ENV{SOURCE_DATE_EPOCH})
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${tov_saved_epoch}")
  endif()
else()
  string(TIMESTAMP TOV_BUILD_DATE "%Y-%m-%d" UTC)
endif()

# The version and the date, for the programs that print them.
set(TOV_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildInfo.h.in ${TOV_GENERATED_DIR}/BuildInfo.h @ONLY)
