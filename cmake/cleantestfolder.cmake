# Empties the tests' temporary folder, the tmp folder of the build folder BUILD_DIR, and
# makes it anew, open to every user as /tmp is: CTest runs this before the tests and again
# after them, also when a test was ended by its time limit (vardex_test_temporary_folder,
# modules.cmake). Nothing outside that folder is touched: a symbolic link in it is removed,
# never followed, and a tmp that is itself a link is refused.
#   cmake -DBUILD_DIR=<build folder> -P cleantestfolder.cmake
if(NOT BUILD_DIR OR NOT EXISTS "${BUILD_DIR}/CMakeCache.txt")
  message(FATAL_ERROR "cleantestfolder: '${BUILD_DIR}' is no build folder")
endif()
set(folder "${BUILD_DIR}/tmp")
if(IS_SYMLINK "${folder}")
  message(FATAL_ERROR "cleantestfolder: ${folder} is a symbolic link; left as it is")
endif()
if(EXISTS "${folder}")
  # A test ended in the middle may leave files it made immutable or append-only.
  find_program(VARDEX_CHATTR chattr)
  if(VARDEX_CHATTR)
    execute_process(COMMAND ${VARDEX_CHATTR} -R -f -ia "${folder}" OUTPUT_QUIET ERROR_QUIET)
  endif()
  file(REMOVE_RECURSE "${folder}")
endif()
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND chmod 1777 "${folder}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cleantestfolder: cannot open ${folder} to every user")
endif()
