# Runs a build's install rules into PREFIX without writing into the build folder.
#
#   cmake -D BUILD=<build folder> -D PREFIX=<absolute install folder> -D WORK=<empty folder>
#         -P scripts/install_from_build.cmake
#
# `cmake --install` ends by writing its list of installed files, install_manifest.txt, into the
# build folder: a user who may not write there (a build made by root) gets every file copied
# and then a failure. Here the build's install script is read, its last write is sent to WORK
# instead, and the changed script runs from WORK; a script whose last write is not found is
# refused before anything is copied.
foreach(name BUILD PREFIX WORK)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "install_from_build.cmake: ${name} is not given")
  endif()
endforeach()
file(READ "${BUILD}/cmake_install.cmake" script)
set(manifest_write "file\\(WRITE \"[^\"\n]*/\\\${CMAKE_INSTALL_MANIFEST}\"")
if(NOT script MATCHES "${manifest_write}")
  message(FATAL_ERROR "install_from_build.cmake: ${BUILD}/cmake_install.cmake does not end as "
                      "this script knows; nothing was installed")
endif()
string(REGEX REPLACE "${manifest_write}" "file(WRITE \"${WORK}/\${CMAKE_INSTALL_MANIFEST}\""
       script "${script}")
file(WRITE "${WORK}/cmake_install.cmake" "${script}")
set(CMAKE_INSTALL_PREFIX "${PREFIX}")
include("${WORK}/cmake_install.cmake")
