file(REMOVE_RECURSE
  "CMakeFiles/platform_os_autogen"
  "platform_os_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/platform_os_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
