# The record of one installation: the file that holds it, named after the
# folder that DESTDIR and the prefix make together.
#   tov_install_root(<out> <prefix>)   DESTDIR and the prefix, made one path
#   tov_install_record(<out> <folder> <root>)
function(tov_install_root out prefix)
  set(root "$ENV{DESTDIR}/${prefix}")
  cmake_path(NORMAL_PATH root)
  string(REGEX REPLACE "(.)/+$" "\\1" root "${root}")
  set(${out} "${root}" PARENT_SCOPE)
endfunction()

function(tov_install_record out folder root)
  string(MD5 key "${root}")
  set(${out} "${folder}/${key}.txt" PARENT_SCOPE)
endfunction()
