# Runs last in an installation: writes its record, the files and links
# installed (CMake's list of them, to which DESTDIR is added) and the
# folders noted by TovInstallBegin.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/TovInstallRecord.cmake)
tov_install_root(tov_root "${CMAKE_INSTALL_PREFIX}")
tov_install_record(tov_record "${TOV_RECORD_FOLDER}" "${tov_root}")
set(tov_text "# installed at ${tov_root}\n")
foreach(file ${CMAKE_INSTALL_MANIFEST_FILES})
  set(file "$ENV{DESTDIR}/${file}")
  cmake_path(NORMAL_PATH file)
  string(APPEND tov_text "file ${file}\n")
endforeach()
foreach(folder ${TOV_MADE_FOLDERS})
  string(APPEND tov_text "folder ${folder}\n")
endforeach()
file(WRITE "${tov_record}" "${tov_text}")
