# CMake generated Testfile for 
# Source directory: /work/main/tests/db
# Build directory: /work/main/build/tests/db
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[tst_connection]=] "/work/main/build/tests/tst_connection")
set_tests_properties([=[tst_connection]=] PROPERTIES  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" _BACKTRACE_TRIPLES "/work/main/tests/support/CMakeLists.txt;16;add_test;/work/main/tests/db/CMakeLists.txt;1;zelvo_add_test;/work/main/tests/db/CMakeLists.txt;0;")
