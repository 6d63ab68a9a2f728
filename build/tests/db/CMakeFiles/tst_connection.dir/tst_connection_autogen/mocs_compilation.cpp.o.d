tests/db/CMakeFiles/tst_connection.dir/tst_connection_autogen/mocs_compilation.cpp.o: \
 /work/main/build/tests/db/tst_connection_autogen/mocs_compilation.cpp \
 /usr/include/stdc-predef.h
