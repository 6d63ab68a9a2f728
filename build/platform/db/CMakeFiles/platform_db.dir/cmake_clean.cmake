file(REMOVE_RECURSE
  "CMakeFiles/platform_db_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/platform_db_autogen.dir/ParseCache.txt"
  "platform_db_autogen"
  "CMakeFiles/platform_db.dir/Connection.cpp.o"
  "CMakeFiles/platform_db.dir/Connection.cpp.o.d"
  "CMakeFiles/platform_db.dir/platform_db_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/platform_db.dir/platform_db_autogen/mocs_compilation.cpp.o.d"
  "libplatform_db.a"
  "libplatform_db.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/platform_db.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
