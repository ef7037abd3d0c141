# cmake -DTOV_RECORD_FOLDER=build/installs -DTOV_PREFIX=PREFIX -P TovUninstall.cmake
# (DESTDIR from the environment, as for the installation): removes what the
# installation at DESTDIR and PREFIX recorded, its files and links, then the
# folders it made, deepest first, each only when it is empty; then the
# record. Fails when nothing was installed there from this build tree.
include(${CMAKE_CURRENT_LIST_DIR}/TovInstallRecord.cmake)
if(NOT DEFINED TOV_RECORD_FOLDER OR NOT DEFINED TOV_PREFIX)
  message(FATAL_ERROR "usage: cmake -DTOV_RECORD_FOLDER=<build>/installs -DTOV_PREFIX=<prefix> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
tov_install_root(root "${TOV_PREFIX}")
tov_install_record(record "${TOV_RECORD_FOLDER}" "${root}")
if(NOT EXISTS "${record}")
  message(FATAL_ERROR "Nothing was installed at ${root} from this build.")
endif()

file(STRINGS "${record}" files REGEX "^file ")
foreach(line ${files})
  string(SUBSTRING "${line}" 5 -1 file)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()

file(STRINGS "${record}" lines REGEX "^folder ")
set(folders "")
foreach(line ${lines})
  string(SUBSTRING "${line}" 7 -1 folder)
  list(APPEND folders "${folder}")
endforeach()
# Deepest first: a longer path is never the parent of a shorter one.
list(SORT folders COMPARE STRING ORDER DESCENDING)
foreach(folder ${folders})
  if(IS_DIRECTORY "${folder}")
    file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
    if(left)
      message(STATUS "Keeping ${folder}, which holds files of another origin")
    else()
      file(REMOVE_RECURSE "${folder}")
    endif()
  endif()
endforeach()
file(REMOVE "${record}")
