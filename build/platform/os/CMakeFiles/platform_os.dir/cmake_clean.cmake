file(REMOVE_RECURSE
  "CMakeFiles/platform_os_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/platform_os_autogen.dir/ParseCache.txt"
  "platform_os_autogen"
  "CMakeFiles/platform_os.dir/AppPath.cpp.o"
  "CMakeFiles/platform_os.dir/AppPath.cpp.o.d"
  "CMakeFiles/platform_os.dir/InstallSettings.cpp.o"
  "CMakeFiles/platform_os.dir/InstallSettings.cpp.o.d"
  "CMakeFiles/platform_os.dir/platform_os_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/platform_os.dir/platform_os_autogen/mocs_compilation.cpp.o.d"
  "libplatform_os.a"
  "libplatform_os.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/platform_os.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
