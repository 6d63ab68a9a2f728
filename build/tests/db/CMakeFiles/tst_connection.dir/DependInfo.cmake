
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/tests/db/tst_connection.cpp" "tests/db/CMakeFiles/tst_connection.dir/tst_connection.cpp.o" "gcc" "tests/db/CMakeFiles/tst_connection.dir/tst_connection.cpp.o.d"
  "/work/main/build/tests/db/tst_connection_autogen/mocs_compilation.cpp" "tests/db/CMakeFiles/tst_connection.dir/tst_connection_autogen/mocs_compilation.cpp.o" "gcc" "tests/db/CMakeFiles/tst_connection.dir/tst_connection_autogen/mocs_compilation.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build/tests/support/CMakeFiles/test_support.dir/DependInfo.cmake"
  "/work/main/build/platform/db/CMakeFiles/platform_db.dir/DependInfo.cmake"
  "/work/main/build/platform/ui/CMakeFiles/platform_ui.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
