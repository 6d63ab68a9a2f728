
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/platform/os/AppPath.cpp" "platform/os/CMakeFiles/platform_os.dir/AppPath.cpp.o" "gcc" "platform/os/CMakeFiles/platform_os.dir/AppPath.cpp.o.d"
  "/work/main/platform/os/InstallSettings.cpp" "platform/os/CMakeFiles/platform_os.dir/InstallSettings.cpp.o" "gcc" "platform/os/CMakeFiles/platform_os.dir/InstallSettings.cpp.o.d"
  "/work/main/build/platform/os/platform_os_autogen/mocs_compilation.cpp" "platform/os/CMakeFiles/platform_os.dir/platform_os_autogen/mocs_compilation.cpp.o" "gcc" "platform/os/CMakeFiles/platform_os.dir/platform_os_autogen/mocs_compilation.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build/platform/db/CMakeFiles/platform_db.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
