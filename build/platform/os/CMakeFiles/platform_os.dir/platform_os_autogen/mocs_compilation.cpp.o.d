platform/os/CMakeFiles/platform_os.dir/platform_os_autogen/mocs_compilation.cpp.o: \
 /work/main/build/platform/os/platform_os_autogen/mocs_compilation.cpp \
 /usr/include/stdc-predef.h
