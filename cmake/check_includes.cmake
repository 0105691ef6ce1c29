# Refuses an include that climbs out of its folder ("../"), or names another
# folder of the program ("window/custom_window.h"): a folder's headers are
# reached by their bare names through its library, so that only the folders
# below it can be seen. Run by the build before any folder is compiled:
#   cmake -DROOT=<source folder> "-DFOLDERS=framework;run_log;..." -P check_includes.cmake
# With -DFILES=<file;...> it checks those files instead (its own test).
if(NOT FILES)
  foreach(folder ${FOLDERS})
    file(GLOB found ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    list(APPEND FILES ${found})
  endforeach()
endif()
string(REPLACE ";" "|" folder_names "${FOLDERS}")
set(problems "")
foreach(path ${FILES})
  file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX MATCH "\"([^\"]*)\"" quoted "${line}")
    set(target "${CMAKE_MATCH_1}")
    if(target MATCHES "(^|/)\\.\\./" OR (folder_names AND target MATCHES "^(${folder_names})/"))
      string(APPEND problems "  ${path}: #include \"${target}\"\n")
    endif()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "Includes must name a header by its bare name, found through the libraries "
                      "this folder links (only folders below it):\n${problems}")
endif()
