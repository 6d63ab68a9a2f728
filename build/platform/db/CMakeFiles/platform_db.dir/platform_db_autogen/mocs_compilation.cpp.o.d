platform/db/CMakeFiles/platform_db.dir/platform_db_autogen/mocs_compilation.cpp.o: \
 /work/main/build/platform/db/platform_db_autogen/mocs_compilation.cpp \
 /usr/include/stdc-predef.h
